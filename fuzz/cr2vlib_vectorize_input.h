// The fuzz entry of the recognition library's vectorisers: a byte string decoded into a small
// bilevel picture (raw rows, or strokes and dots drawn from byte groups) that goes through
// grabbing, frames, the distance transform, centre location, thinning, tracing, the analyser and
// both the CAD and the map vectoriser, each database then walked by the consistency checker.
// Shared by the libFuzzer target and the tests, which also use the pipeline on their own figures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/cr2vlib/database_handle.h"
#include "raster/cr2vlib/recog_param.h"

// The largest picture side the decoder makes.
constexpr int kVectorizeInputMaxSide = 128;

// A bilevel picture, one byte per pixel (non-zero is black), row by row.
struct BytePicture {
  int columns = 0;
  int rows = 0;
  std::vector<std::uint8_t> pixels;
  bool black(int x, int y) const {
    return x >= 0 && y >= 0 && x < columns && y < rows && pixels[std::size_t(y) * columns + x];
  }
};

// Round pens along the segment from (x0, y0) to (x1, y1): every pixel whose centre lies within
// half the width of it becomes black; pixels outside the picture are skipped.
void DrawRoundStroke(BytePicture& picture, double x0, double y0, double x1, double y1,
                     double width);

// Layout of the bytes: columns - 1 and rows - 1 (each taken modulo the largest side), a mode
// byte, then either packed rows (mode bit 0 set; bit 7 of a byte is its leftmost pixel) or groups
// of five bytes {x0, y0, x1, y1, width} each drawn as a stroke of round pens between the two
// points (coordinates taken modulo the sides, width 1 to 16 pixels), at most 80 of them.
BytePicture DecodeVectorizeInput(const std::uint8_t* data, std::size_t size);

// Every object of the picture through the recognition stages and the vectoriser of the
// parameters' kind (1 CAD, any other the map), each object added to a new database handle. Null
// when the picture has no object or a stage failed (after its report). Needs a live pooled heap.
VrDatabaseHandle* VectorizeBitPicture(const BytePicture& picture, const vrRecogParam* param);

// The records of the database that lie outside the picture: end points of lines and curves,
// curve points, node and blob positions, polygon points and disc centres. 0 when none does.
int CountRecordsOutside(const VrDatabaseHandle* handle, int columns, int rows);

// 0 when both vectorisers ran on the decoded picture without a report, every record lies in the
// picture, the map database holds no stroke, arc or circle, the checker (with the error-site record set) finds nothing and the error handlers are
// the ones found at entry; else 1.
int VectorizePictureInput(const std::uint8_t* data, std::size_t size);
