#include "raster/draw/warp.h"

#include <cmath>
#include <cstdint>

#include "raster/picture/mask_tables.h"
#include "raster/picture/pixel_access.h"
#include "raster/picture/tile_kernels.h"
#include "raster/rastedit/engine_images.h"
#include "raster/rastedit/rast_booleans.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_images.h"

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 27;

bool Finite(const WarpTriangle* t) {
  for (double c : t->coefficients)
    if (!std::isfinite(c)) return false;
  return true;
}

// A triangle maps forward when its source has area and its map is finite, and back when its
// destination has area too.
bool MapsForward(const WarpTriangle* t) {
  return t->sourceDeterminant != 0.0 && std::isfinite(t->sourceDeterminant) && Finite(t);
}

bool MapsBack(const WarpTriangle* t) {
  return MapsForward(t) && std::isfinite(t->inverseDeterminant);
}

double Limit(double v, double size) {
  if (v < 0.0) return 0.0;
  if (!(v < size)) return size - 1.0;
  return v;
}

// The pixel nearest to a mapped coordinate, kept inside 0 .. size - 1; false when the coordinate
// is not a number.
bool NearestPixel(double v, double size, std::uint32_t& pixel) {
  if (!std::isfinite(v)) return false;
  double r = std::floor(v + 0.5);
  if (r > size - 1.0) r = size - 1.0;
  if (r < 0.0) r = 0.0;
  pixel = std::uint32_t(r);
  return true;
}

using Vertices = geoPoint* const*;

WarpTriangle* FindTriangle(const double point[2], WarpTriangle* list, bool destination) {
  WarpTriangle* fallback = nullptr;
  for (WarpTriangle* t = list; t != nullptr; t = t->next) {
    if (destination ? !MapsBack(t) : !MapsForward(t)) continue;
    Vertices v = destination ? t->destination : t->source;
    double px = point[0], py = point[1];
    if ((v[0]->x > px && v[1]->x > px && v[2]->x > px) ||
        (v[0]->x < px && v[1]->x < px && v[2]->x < px) ||
        (v[0]->y > py && v[1]->y > py && v[2]->y > py) ||
        (v[0]->y < py && v[1]->y < py && v[2]->y < py))
      continue;
    fallback = t;
    int sides[3];
    for (int k = 0; k < 3; ++k) {
      const geoPoint* a = v[k];
      const geoPoint* b = v[(k + 1) % 3];
      const double edge[4] = {a->x, a->y, b->x, b->y};
      sides[k] = EdgeSide(edge, point);
    }
    bool notRight = sides[0] != 3 && sides[1] != 3 && sides[2] != 3;
    bool notLeft = sides[0] != 2 && sides[1] != 2 && sides[2] != 2;
    if (notRight || notLeft) return t;
  }
  return fallback;
}

WarpTriangle* FindTileTriangle(const double origin[2], double width, double height,
                               WarpTriangle* list, bool destination) {
  const double x = origin[0], y = origin[1];
  const double corner[2] = {x / width, y / height};
  WarpTriangle* t = FindTriangle(corner, list, destination);
  const double others[3][2] = {{(x + 32) / width, y / height},
                               {x / width, (y + 32) / height},
                               {(x + 32) / width, (y + 32) / height}};
  for (const auto& other : others)
    if (FindTriangle(other, list, destination) != t) return nullptr;
  return t;
}

bool PixelIsBlack(std::uint32_t word, std::uint32_t column) {
  return (word & PixelMaskTable[column]) != 0;
}

// Builds the forward image of the working picture in a new picture of its size.
class ForwardMapper {
 public:
  ForwardMapper(TPicture* target, WarpTriangle* list, double width, double height)
      : target_(target), list_(list), width_(width), height_(height) {}

  // Maps the pixel (x, y) through triangle, or through the triangle that holds it when null.
  // False when a tile of the target cannot be had.
  bool map(std::uint32_t x, std::uint32_t y, const WarpTriangle* triangle) {
    const double p[2] = {x / width_, y / height_};
    if (triangle == nullptr) triangle = FindSourceTriangle(p, list_);
    if (triangle == nullptr) return true;
    double out[2];
    WarpForwardMap(p, triangle, width_, height_, out);
    std::uint32_t column, row;
    if (!NearestPixel(out[0], width_, column) || !NearestPixel(out[1], height_, row)) return true;
    TileSlot& slot = target_->rowDirectory[row / kTileSide][column / kTileSide];
    if (SlotIsWhite(slot)) {
      Tile* tile = AllocTPictureTile(target_, 0);
      if (tile == nullptr) return false;
      slot = TileAsSlot(tile);
    }
    SlotTile(slot)->words[row % kTileSide] |= RunMask(column % kTileSide, 1);
    return true;
  }

 private:
  TPicture* target_;
  WarpTriangle* list_;
  double width_, height_;
};

// Pass 1: every black pixel of the working picture, tile by tile.
bool MapForward(TPicture* work, TPicture* target, WarpTriangle* list, double width,
                double height) {
  ForwardMapper mapper(target, list, width, height);
  for (std::uint32_t i = 0; i < work->tileRows; ++i) {
    for (std::uint32_t j = 0; j < work->tileColumns; ++j) {
      TileSlot slot = work->rowDirectory[i][j];
      if (SlotIsWhite(slot)) continue;
      const double origin[2] = {32.0 * j, 32.0 * i};
      const WarpTriangle* t = FindSourceTileTriangle(origin, width, height, list);
      const Tile* tile = SlotIsBlack(slot) ? nullptr : SlotTile(slot);
      for (std::uint32_t k = 0; k < kTileSide; ++k) {
        std::uint32_t word = tile != nullptr ? tile->words[k] : ~0u;
        if (word == 0) continue;
        for (std::uint32_t l = 0; l < kTileSide; ++l) {
          if (!PixelIsBlack(word, l)) continue;
          if (!mapper.map(32 * j + l, 32 * i + k, t)) return false;
        }
      }
    }
  }
  return true;
}

// Sets pixel (u, v) of the new tile when it maps back onto a black pixel of the working picture.
void TryNeighbour(Tile* tile, const double origin[2], std::uint32_t u, std::uint32_t v,
                  const WarpTriangle* triangle, WarpTriangle* list, TPicture* work, double width,
                  double height) {
  const double q[2] = {(origin[0] + u) / width, (origin[1] + v) / height};
  if (triangle == nullptr) triangle = FindDestinationTriangle(q, list);
  if (triangle == nullptr) return;
  double s[2];
  WarpInverseMap(q, triangle, width, height, s);
  std::uint32_t column, row;
  if (!NearestPixel(s[0], width, column) || !NearestPixel(s[1], height, row)) return;
  const double pixel[2] = {double(column), double(row)};
  if (GetPixelAtTPicture(work, pixel) == 1) tile->words[v] |= PixelMaskTable[u];
}

// Pass 2: white right, upper, upper-right, lower and lower-right neighbours of the mapped pixels
// that map back onto black, within each new tile, downwards.
void FillGaps(TPicture* work, TPicture* target, WarpTriangle* list, double width, double height) {
  for (std::uint32_t i = 0; i < target->tileRows; ++i) {
    for (std::uint32_t j = 0; j < target->tileColumns; ++j) {
      TileSlot slot = target->rowDirectory[i][j];
      if (!SlotIsTile(slot)) continue;
      Tile* tile = SlotTile(slot);
      const double origin[2] = {32.0 * j, 32.0 * i};
      const WarpTriangle* t = FindDestinationTileTriangle(origin, width, height, list);
      for (std::uint32_t r = 0; r < kTileSide; ++r) {
        std::uint32_t above = r > 0 ? tile->words[r - 1] : ~0u;
        std::uint32_t here = tile->words[r];
        std::uint32_t below = r < kTileSide - 1 ? tile->words[r + 1] : ~0u;
        if (here == 0) continue;
        auto tryAt = [&](std::uint32_t u, std::uint32_t v) {
          TryNeighbour(tile, origin, u, v, t, list, work, width, height);
        };
        for (std::uint32_t c = 0; c < kTileSide; ++c) {
          if (!PixelIsBlack(here, c)) continue;
          bool hasRight = c < kTileSide - 1;
          bool rightWhite = hasRight && !PixelIsBlack(here, c + 1);
          if (rightWhite) tryAt(c + 1, r);
          if (!PixelIsBlack(above, c)) tryAt(c, r - 1);
          if (rightWhite && !PixelIsBlack(above, c + 1)) tryAt(c + 1, r - 1);
          if (!PixelIsBlack(below, c)) tryAt(c, r + 1);
          if (rightWhite && !PixelIsBlack(below, c + 1)) tryAt(c + 1, r + 1);
        }
      }
    }
  }
}

// The new content replaces the working picture's; the old content goes to the selection picture
// first, so that a failure part-way loses nothing. While the working picture records undo the
// selection stays white: the journal keeps the old content instead.
bool HandOver(TPicture* work, TPicture* selection, TPicture* fresh) {
  if (!rastClearImage(selection)) return false;
  if (!TPictureRecords(work) && !rastOrImage(selection, work, 1)) return false;
  rastClearImage(work);
  return rastOrImage(work, fresh, 1) != 0;
}

}  // namespace

void ComputeWarpAffine(WarpTriangle* t) {
  const geoPoint &p = *t->source[0], &q = *t->source[1], &r = *t->source[2];
  const geoPoint &sp = *t->destination[0], &sq = *t->destination[1], &sr = *t->destination[2];
  double det = p.x * (q.y - r.y) - p.y * (q.x - r.x) + (q.x * r.y - r.x * q.y);
  t->sourceDeterminant = det;
  double inverse = 1.0 / det;
  double ka = q.y - r.y, kb = r.y - p.y, kc = p.y - q.y;
  double la = r.x - q.x, lb = p.x - r.x, lc = q.x - p.x;
  double ma = q.x * r.y - r.x * q.y, mb = r.x * p.y - p.x * r.y, mc = p.x * q.y - q.x * p.y;
  double* c = t->coefficients;
  c[0] = (ka * sp.x + kb * sq.x + kc * sr.x) * inverse;
  c[1] = (la * sp.x + lb * sq.x + lc * sr.x) * inverse;
  c[2] = (ma * sp.x + mb * sq.x + mc * sr.x) * inverse;
  c[3] = (ka * sp.y + kb * sq.y + kc * sr.y) * inverse;
  c[4] = (la * sp.y + lb * sq.y + lc * sr.y) * inverse;
  c[5] = (ma * sp.y + mb * sq.y + mc * sr.y) * inverse;
  t->inverseDeterminant = 1.0 / (c[0] * c[4] - c[1] * c[3]);
}

void WarpForwardMap(const double point[2], const WarpTriangle* t, double width, double height,
                    double out[2]) {
  const double* c = t->coefficients;
  out[0] = Limit((c[0] * point[0] + c[1] * point[1] + c[2]) * width, width);
  out[1] = Limit((c[3] * point[0] + c[4] * point[1] + c[5]) * height, height);
}

void WarpInverseMap(const double point[2], const WarpTriangle* t, double width, double height,
                    double out[2]) {
  const double* c = t->coefficients;
  const double a = c[0], b = c[1], cc = c[2], d = c[3], e = c[4], f = c[5];
  const double inverse = t->inverseDeterminant;
  out[0] = Limit(inverse * (e * point[0] - b * point[1] + b * f - cc * e) * width, width);
  out[1] = Limit(inverse * (a * point[1] - d * point[0] + cc * d - a * f) * height, height);
}

int EdgeSide(const double edge[4], const double point[2]) {
  double cross = (point[0] - edge[0]) * (edge[3] - edge[1]) - (edge[2] - edge[0]) * (point[1] - edge[1]);
  if (std::fabs(cross) < 1e-8) return 1;
  return cross > 0.0 ? 2 : 3;
}

WarpTriangle* FindSourceTriangle(const double point[2], WarpTriangle* list) {
  return FindTriangle(point, list, false);
}

WarpTriangle* FindDestinationTriangle(const double point[2], WarpTriangle* list) {
  return FindTriangle(point, list, true);
}

WarpTriangle* FindSourceTileTriangle(const double origin[2], double width, double height,
                                     WarpTriangle* list) {
  return FindTileTriangle(origin, width, height, list, false);
}

WarpTriangle* FindDestinationTileTriangle(const double origin[2], double width, double height,
                                          WarpTriangle* list) {
  return FindTileTriangle(origin, width, height, list, true);
}

int WarpImageByTriangles(WarpTriangle* list, int fill) {
  TPicture* work = RastWorkingImage;
  double height = rastGetImageHeight(work);
  double width = rastGetImageWidth(work);
  if (!(height > 0.0 && width > 0.0)) return 0;
  if (RastSelectionImage == nullptr) return RastFail(7, "WarpImageByTriangles");
  for (WarpTriangle* t = list; t != nullptr; t = t->next) ComputeWarpAffine(t);

  TPicture* fresh = rastAllocRegisterImage(work);
  if (fresh == nullptr) return 0;
  if (!MapForward(work, fresh, list, width, height)) {
    rastFreeImage(fresh);
    return 0;
  }
  if (fill == 1) FillGaps(work, fresh, list, width, height);
  bool handedOver = HandOver(work, RastSelectionImage, fresh);
  rastFreeImage(fresh);
  return handedOver ? 1 : 0;
}

int WarpTPicture(reditWarp* record) {
  if (record == nullptr) {
    RastFail(6, "WarpTPicture");
    return kFailed;
  }
  if (record->method != 1 && record->method != 2) {
    RastFail(8, "WarpTPicture");
    return kFailed;
  }
  WarpTriangle* list = nullptr;
  int done = TriangulateWarpPoints(record, &list) &&
             WarpImageByTriangles(list, record->method == 1 ? 1 : 0);
  FreeWarpTriangles(&list);
  return done ? kDone : kFailed;
}
