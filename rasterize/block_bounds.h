// How far the drawing of a block's contents can reach, and which cells of a block array can
// reach the image: the walk passes over the others instead of drawing them one by one.
#pragma once

#include <cstdint>
#include <string>

#include "rasterize/transform_chain.h"

// A box in the block's own coordinates. Unbounded where some content has no bound that can be
// told (rays, construction lines, line types with shapes or texts, kinds not measured).
struct BlockBound {
  bool bounded = true;
  bool empty = true;
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;

  void add(double x, double y);
  void grow(double margin);
  void merge(const BlockBound& other);
};

// Cosine and sine that turn an array's steps: a rotation within 1e-8 of zero turns nothing.
void ArrayStepTurn(double rotation, double& c, double& s);

// A generous bound of everything the walk draws for the block's contents (nested references
// with their arrays, texts by their height and length, polylines by their widths and bulges),
// before the pen width. The inherited line type is the reference's (for BYBLOCK members).
BlockBound MeasureBlock(const std::wstring& name, const std::wstring& inheritedLinetype);

// The cells of an array that can reach the image: for each row, the columns first..last (none
// when first > last). The reference's own placement is `cell` with translate at the first cell;
// columnStep and rowStep are the offsets of the next column and row before the chain.
class ArrayCellWindow {
 public:
  // margin: pixels the strokes can reach beyond the bound (the widest pen and some slack).
  ArrayCellWindow(const BlockBound& bound, const TransformChain& cell, const double columnStep[2],
                  const double rowStep[2], int columns, int rows, double margin);
  // Columns of the row that can reach the image; false when none.
  bool columns(int row, int& first, int& last) const;
  // The number of cells that can reach the image.
  std::int64_t count() const;

 private:
  bool all_;
  int columns_, rows_;
  double box_[4] = {0, 0, 0, 0};  // pixel box of the first cell: xmin, ymin, xmax, ymax
  double u_[2] = {0, 0}, v_[2] = {0, 0};  // pixel offsets of one column and one row
  double limits_[4] = {0, 0, 0, 0};  // the image grown by the margin
};
