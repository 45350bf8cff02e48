#include "raster/r2vtool/letter_pieces.h"

#include <algorithm>
#include <initializer_list>

#include "raster/r2vtool/ink_at.h"

SmallInkPieces::SmallInkPieces(const TPicture* scanned)
    : scanned_(scanned), measures_(DrawingMeasuresOf(scanned)),
      tilesAcross_((std::size_t(scanned->columns) + kTileSide - 1) / kTileSide),
      marks_(tilesAcross_ * ((std::size_t(scanned->rows) + kTileSide - 1) / kTileSide)) {}

bool SmallInkPieces::Ink(std::int64_t x, std::int64_t y) const {
  return Inside(x, y) && r2vInkAtPixel(scanned_, std::uint32_t(x), std::uint32_t(y));
}

std::uint32_t SmallInkPieces::InkBits(std::uint64_t t, std::int64_t y) const {
  const TileSlot slot = scanned_->rowDirectory[std::uint64_t(y) / kTileSide][t];
  if (SlotIsWhite(slot)) return 0;
  if (SlotIsBlack(slot)) return ~std::uint32_t(0);
  // The words hold column c of a tile at bit c % 8 from the top of byte c / 8.
  return __builtin_bswap32(SlotTile(slot)->words[std::uint64_t(y) % kTileSide]);
}

SmallInkPieces::Marks& SmallInkPieces::MarksAt(std::int64_t x, std::int64_t y) {
  std::unique_ptr<Marks>& m = marks_[Tile(x, y)];
  if (!m) m = std::make_unique<Marks>(Marks{});
  return *m;
}

bool SmallInkPieces::Known(std::int64_t x, std::int64_t y) const {
  const Marks* m = marks_[Tile(x, y)].get();
  return m != nullptr && (m->known[std::uint64_t(y) % kTileSide] & Bit(x)) != 0;
}

std::int64_t SmallInkPieces::RunEnd(std::int64_t x, std::int64_t y) const {
  const auto lastColumn = std::int64_t(scanned_->columns) - 1;
  for (;;) {
    const auto c = std::uint32_t(std::uint64_t(x) % kTileSide);
    // The white from column c on, at the top.
    const std::uint32_t white = ~InkBits(std::uint64_t(x) / kTileSide, y) << c;
    const std::uint32_t inTile = kTileSide - c;
    const std::uint32_t ink = white == 0 ? inTile : std::min<std::uint32_t>(inTile, std::uint32_t(__builtin_clz(white)));
    const std::int64_t end = x + std::int64_t(ink) - 1;
    if (end >= lastColumn) return lastColumn;
    if (ink < inTile) return end;
    x = end + 1;
  }
}

std::int64_t SmallInkPieces::RunStart(std::int64_t x, std::int64_t y) const {
  for (;;) {
    const auto c = std::uint32_t(std::uint64_t(x) % kTileSide);
    // The white up to column c, column c at the bottom.
    const std::uint32_t white = ~InkBits(std::uint64_t(x) / kTileSide, y) >> (kTileSide - 1 - c);
    const std::uint32_t inTile = c + 1;
    const std::uint32_t ink = white == 0 ? inTile : std::min<std::uint32_t>(inTile, std::uint32_t(__builtin_ctz(white)));
    const std::int64_t start = x - std::int64_t(ink) + 1;
    if (ink < inTile || start == 0) return start;
    x = start - 1;
  }
}

bool SmallInkPieces::Follow(std::int64_t x, std::int64_t y) {
  if (!Ink(x, y) || Known(x, y)) return false;
  piece_.clear();
  runs_.clear();
  seeds_.assign(1, {x, y});
  left_ = right_ = x, top_ = bottom_ = y;
  bool small = true;
  while (!seeds_.empty() && small) {
    const Pixel seed = seeds_.back();
    seeds_.pop_back();
    // A seed's run may have been taken from another seed of it.
    if (!Known(seed.first, seed.second)) small = TakeRun(seed.first, seed.second);
  }
  if (small) {
    // The runs row by row, left to right (runs of a row never touch), give the pixels in order.
    std::sort(runs_.begin(), runs_.end(),
              [](const Run& a, const Run& b) { return a.y != b.y ? a.y < b.y : a.first < b.first; });
    for (const Run& run : runs_) {
      for (std::int64_t px = run.first; px <= run.last; ++px) piece_.emplace_back(px, run.y);
    }
    return true;
  }
  for (const Run& run : runs_) MarkRun(&Marks::large, run);
  return false;
}

void SmallInkPieces::MarkRun(Rows Marks::*rows, const Run& run) {
  for (std::uint64_t t = std::uint64_t(run.first) / kTileSide; t <= std::uint64_t(run.last) / kTileSide; ++t) {
    const auto base = std::int64_t(t * kTileSide);
    const std::uint32_t columns = Columns(std::uint32_t(std::max(run.first, base) - base),
                                          std::uint32_t(std::min<std::int64_t>(run.last, base + kTileSide - 1) - base));
    (MarksAt(base, run.y).*rows)[std::uint64_t(run.y) % kTileSide] |= columns;
  }
}

bool SmallInkPieces::TakeRun(std::int64_t x, std::int64_t y) {
  // Runs are taken whole, so none of this one is known yet.
  const std::int64_t first = RunStart(x, y), last = RunEnd(x, y);
  runs_.push_back({y, first, last});
  MarkRun(&Marks::known, runs_.back());
  left_ = std::min(left_, first), right_ = std::max(right_, last);
  top_ = std::min(top_, y), bottom_ = std::max(bottom_, y);
  if (right_ - left_ > measures_.largestShape || bottom_ - top_ > measures_.largestShape) return false;
  // The runs of the rows above and below that touch this one (8-connected), a tile's columns at
  // a time: one seed a run met.
  const std::int64_t from = std::max<std::int64_t>(first - 1, 0);
  const std::int64_t to = std::min<std::int64_t>(last + 1, std::int64_t(scanned_->columns) - 1);
  for (const std::int64_t ny : {y - 1, y + 1}) {
    if (ny < 0 || ny >= std::int64_t(scanned_->rows)) continue;
    for (std::uint64_t t = std::uint64_t(from) / kTileSide; t <= std::uint64_t(to) / kTileSide; ++t) {
      const auto base = std::int64_t(t * kTileSide);
      const std::uint32_t columns = Columns(std::uint32_t(std::max(from, base) - base),
                                            std::uint32_t(std::min<std::int64_t>(to, base + kTileSide - 1) - base));
      const std::uint32_t ink = InkBits(t, ny) & columns;
      if (ink == 0) continue;
      const Marks* marks = MarksOf(t, ny);
      const std::uint32_t known = marks == nullptr ? 0 : marks->known[std::uint64_t(ny) % kTileSide];
      // Ink followed into a large piece before makes this piece part of it.
      if (marks != nullptr && (ink & known & marks->large[std::uint64_t(ny) % kTileSide]) != 0) return false;
      // Where a run of new ink starts: no new ink in the column before it (a run going on from the
      // tile before is seeded twice, and taken once).
      const std::uint32_t fresh = ink & ~known;
      for (std::uint32_t starts = fresh & ~(fresh >> 1); starts != 0;) {
        const auto c = std::uint32_t(__builtin_clz(starts));
        seeds_.emplace_back(base + c, ny);
        starts &= ~(kFirstColumn >> c);
      }
    }
  }
  return true;
}

void SmallInkPieces::ChoosePiece() {
  for (const Run& run : runs_) MarkRun(&Marks::chosen, run);
}

bool SmallInkPieces::Chosen(std::int64_t x, std::int64_t y) const {
  if (!Inside(x, y)) return false;
  const Marks* m = marks_[Tile(x, y)].get();
  return m != nullptr && (m->chosen[std::uint64_t(y) % kTileSide] & Bit(x)) != 0;
}
