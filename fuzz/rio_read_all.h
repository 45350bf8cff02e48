// The fuzz entry for raster input: opens any byte string with format detection and reads every
// row of the page. Shared by the libFuzzer target and the test that replays its corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// 0 when every delivered row was well formed (ascending runs inside the page), else 1.
int RioReadAll(const std::uint8_t* data, std::size_t size);
#include "raster/rio/rcb.h"

// The same with the format named (0 detects), for readers that detection never picks, and the
// page callback the reader is given (null for none).
int RioReadAllAs(const std::uint8_t* data, std::size_t size, int format,
                 RioInputPageCallback pageCallback = nullptr);

// Converts the page (format 0 detects) into `outputFormat` through one control block, every row
// read and written in turn; the bytes written go to `written` when it is not null. Answers 0 when
// every row was well formed, else 1; `closeResult` gets the close's answer (-9 when the
// conversion did not open).
int RioConvertAll(const std::uint8_t* data, std::size_t size, int inputFormat, int outputFormat,
                  std::vector<std::uint8_t>* written = nullptr, int* closeResult = nullptr);
// The conversion fuzz entry: byte 0 picks the output format, the rest is any input, detected.
int RioConvertInput(const std::uint8_t* data, std::size_t size);

// The page-replacement fuzz entry: byte 0 picks the page (1 to 8) of the multi-page TIFF file
// that the rest of the input is; a small page is written in its place. Answers 0 when the
// replacement was refused or its output reads back at the page written with well-formed rows,
// else 1.
int RioReplaceTiffPageInput(const std::uint8_t* data, std::size_t size);
