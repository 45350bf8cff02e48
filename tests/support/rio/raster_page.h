// Whole raster pages through the file library's row interface, as plain bit arrays: tests compare
// files with pictures without using the picture's own row functions.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/picture_model.h"

// The runs of one model row as a run list ended by -1, -1.
std::vector<std::int32_t> ModelRowRuns(const BitPicture& picture, std::uint32_t row);

struct RasterPageRead {
  int openStatus = 0;  // status out of the open; nothing else is set when it failed
  int format = 0;      // the input format, the detected one after detection
  int status = 0;      // the RCB's status after the last row
  int warning = 0;
  double xResolution = 0;
  double yResolution = 0;
  int rows = 0;  // as announced after the header
  std::vector<std::uint8_t> extension;
  bool hasExtension = false;
  BitPicture picture;      // the rows delivered, at the page's width
  bool wellFormed = true;  // every delivered row ascending, inside the page
};

// Reads one page of the bytes (format 0 detects) until the row interface answers null.
RasterPageRead ReadRasterBytes(const std::vector<std::uint8_t>& bytes, int format);

struct RasterPageWrite {
  int openStatus = 0;
  int writeStatus = 0;  // the first nonzero answer of a row write
  int closeResult = 0;  // of rioCloseRaster
  int streamOk = 0;     // of rioCloseStream
  int warning = 0;
  double xResolution = 0;  // the RCB's resolutions after the header went out
  double yResolution = 0;
  std::vector<std::uint8_t> bytes;
};

// Writes the model as one page; rowsToWrite < 0 writes every row.
RasterPageWrite WriteRasterBytes(const BitPicture& picture, int format, double xResolution,
                                 double yResolution, int rowsToWrite = -1);
