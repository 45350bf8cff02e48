#include "raster/draw/circles.h"

#include "raster/draw/circle_walker.h"
#include "raster/picture/rast_error.h"

namespace {

// Chooses the writer for the box of a circle of radius r; false when the box lies wholly
// outside the picture.
bool ChooseWriter(TPicture* picture, std::int64_t cx, std::int64_t cy, std::int64_t r,
                  std::int32_t colour, CircleSpanWriter* writer) {
  const BoxPlacement placement = PlaceBox(picture, cx - r, cy - r, cx + r, cy + r);
  if (placement == BoxPlacement::Outside) return false;
  *writer = CircleSpanWriter(picture, colour, placement != BoxPlacement::Inside);
  return true;
}

}  // namespace

int DrawFilledCircleTPicture(TPicture* picture, std::int32_t cx32, std::int32_t cy32,
                             std::int32_t radius, std::int32_t colour) {
  if (TPictureRecords(picture)) return RastFail(3, "DrawFilledCircleTPicture");
  const std::int64_t cx = cx32, cy = cy32;
  CircleSpanWriter w(picture, colour, true);
  if (radius < 0 || !ChooseWriter(picture, cx, cy, radius, colour, &w)) return 1;
  std::int64_t x = radius, y = 0, d = -std::int64_t(radius) - 1;
  if (!w.Span(cy, cx - x, cx + x)) return 0;
  while (y + 1 < x) {
    d += 2 * y + 1;
    if (d > 0) {
      if (!w.Span(cy + x, cx - y, cx + y) || !w.Span(cy - x, cx - y, cx + y)) return 0;
      d -= 2 * x - 2;
      x -= 1;
    }
    y += 1;
    if (!w.Span(cy + y, cx - x, cx + x) || !w.Span(cy - y, cx - x, cx + x)) return 0;
  }
  return w.Span(cy + x, cx - y, cx + y) && w.Span(cy - x, cx - y, cx + y) ? 1 : 0;
}

int DrawCircleOutlineTPicture(TPicture* picture, std::int32_t cx32, std::int32_t cy32,
                              std::int32_t radius, std::int32_t colour) {
  if (TPictureRecords(picture)) return RastFail(3, "DrawFilledCircleTPicture");
  const std::int64_t cx = cx32, cy = cy32;
  CircleSpanWriter w(picture, colour, true);
  if (radius < 0 || !ChooseWriter(picture, cx, cy, radius, colour, &w)) return 1;
  auto pixel = [&](std::int64_t x, std::int64_t y) { return w.Span(y, x, x); };
  // The four pixels (cx +- u, cy +- v).
  auto four = [&](std::int64_t u, std::int64_t v) {
    return pixel(cx - u, cy + v) && pixel(cx + u, cy + v) && pixel(cx - u, cy - v) &&
           pixel(cx + u, cy - v);
  };
  std::int64_t x = radius, y = 0, d = -std::int64_t(radius) - 1;
  if (!pixel(cx - x, cy) || !pixel(cx + x, cy)) return 0;
  while (y + 1 < x) {
    d += 2 * y + 1;
    if (!four(y, x)) return 0;
    if (d > 0) {
      d -= 2 * x - 2;
      x -= 1;
    }
    y += 1;
    if (!four(x, y)) return 0;
  }
  return four(y, x) ? 1 : 0;
}

int DrawCircleTPicture(TPicture* picture, std::int32_t cx32, std::int32_t cy32, std::int32_t radius,
                       std::int32_t width, std::int32_t colour) {
  if (TPictureRecords(picture)) return RastFail(3, "DrawCircleTPicture");
  const std::int64_t cx = cx32, cy = cy32;
  if (radius < 0 || width < 1) return 1;
  const std::int64_t ri = std::int64_t(radius) - width / 2 - 1;
  const std::int64_t ro = ri + width;
  CircleSpanWriter w(picture, colour, true);
  if (!ChooseWriter(picture, cx, cy, ro, colour, &w)) return 1;
  // Both halves of a row, mirrored about the centre row: columns a .. b and their reflection.
  auto halves = [&](std::int64_t y, std::int64_t a, std::int64_t b) {
    return w.Span(cy + y, cx - b, cx - a) && w.Span(cy + y, cx + a, cx + b) &&
           w.Span(cy - y, cx - b, cx - a) && w.Span(cy - y, cx + a, cx + b);
  };
  auto chord = [&](std::int64_t y, std::int64_t half) {
    return w.Span(cy + y, cx - half, cx + half) && w.Span(cy - y, cx - half, cx + half);
  };
  if (!w.Span(cy, cx - ro, cx - (ri + 1)) || !w.Span(cy, cx + ri + 1, cx + ro)) return 0;

  CircleWalker outer = MakeCircleWalker(ro), inner = MakeCircleWalker(ri);
  // Rows near the centre: between the two circles.
  outer.RowStart();
  inner.RowStart();
  while (inner.x > inner.y) {
    outer.RowStep();
    inner.RowStep();
    if (!halves(outer.y, inner.x + 1, outer.x)) return 0;
  }
  // The outer circle's rows go on: whole chords above the inner circle, else from the diagonal
  // out to the outer circle.
  while (outer.x > outer.y) {
    outer.RowStep();
    const std::int64_t y = outer.y, xo = outer.x;
    if (y > ri) {
      if (!chord(y, xo)) return 0;
    } else if (xo >= y) {
      if (!halves(y, y, xo)) return 0;
    }
  }
  // The top rows, walked by columns.
  outer.ColumnStart();
  inner.ColumnStart();
  while (outer.y >= outer.x) {
    const std::int64_t yo = outer.y;
    outer.RunRow();
    const std::int64_t xo = outer.x;
    if (yo > ri) {
      if (!chord(yo, xo)) return 0;
    } else {
      inner.ColumnStep();
      if (!halves(yo, inner.x, xo)) return 0;
    }
    outer.FinishColumnStep();
  }
  // The inner circle's column walk goes on: from the inner circle out to the diagonal.
  while (inner.y > inner.x) {
    const std::int64_t yi = inner.y;
    inner.ColumnStep();
    const std::int64_t xi = inner.x;
    if (yi >= xi && !halves(yi, xi, yi)) return 0;
  }
  return 1;
}
