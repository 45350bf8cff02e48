// TIFF file structure for the reader: numbers in the file's byte order, the chain of image file
// directories, and the entries of the chosen page's directory, each checked against the values
// this bilevel reader accepts.
#pragma once

#include <cstdint>

#include "raster/rio/rcb.h"
#include "raster/rio/stream.h"
#include "raster/rio/tiff_state.h"

// Field types of the directory entries the reader and writer use.
constexpr std::uint32_t kTiffByte = 1;
constexpr std::uint32_t kTiffAscii = 2;
constexpr std::uint32_t kTiffShort = 3;
constexpr std::uint32_t kTiffLong = 4;
constexpr std::uint32_t kTiffRational = 5;

constexpr int kTiffEntryBytes = 12;

// Bytes of one value of the types above; 0 for any other type.
std::int64_t TiffTypeSize(std::uint32_t type);

std::uint32_t TiffLoad16(const TiffState* state, const std::uint8_t* bytes);
std::uint32_t TiffLoad32(const TiffState* state, const std::uint8_t* bytes);
void TiffStore16(const TiffState* state, std::uint8_t* bytes, std::uint32_t value);
void TiffStore32(const TiffState* state, std::uint8_t* bytes, std::uint32_t value);

// A value at the Stream's position; 0, or -8 when the input ends first.
int TiffReadValue16(const TiffState* state, Stream* stream, std::uint32_t* value);
int TiffReadValue32(const TiffState* state, Stream* stream, std::uint32_t* value);

// Bytes of a seekable read Stream's file, found without moving the Stream.
std::int64_t TiffInputSize(Stream* stream);

// The offset of the directory after the one at `directory` (0 at the end of the chain). Answers
// the Stream's seek code, -8 for a short read, or -11 for a directory past the 32-bit offsets.
int TiffNextDirectory(const TiffState* state, Stream* stream, std::uint32_t directory,
                      std::uint32_t* next);

// The number of distinct directories in the chain that starts at `first`; a chain that comes
// back to a directory it has already passed ends there.
int TiffCountDirectories(const TiffState* state, Stream* stream, std::uint32_t first,
                         std::int64_t* count);

// Reads every entry of the directory at `directory` into the state and the control block. The
// first entry that breaks a rule ends the read with its code.
int TiffReadDirectoryEntries(RCB* rcb, TiffState* state, std::uint32_t directory);
