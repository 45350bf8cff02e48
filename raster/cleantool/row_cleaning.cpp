/*
 * Separates specks from print among the members of text rows; a rejected object is marked and
 * leaves its row's list but is not freed. Each of the three cleaners first decides script and
 * orientation anew from the row array, then touches only rows whose surroundings hold enough tiny
 * marks, a density computed once per row and cached. One cleaner weighs members against the
 * punctuation of their region, one judges the shape of marks past the row's ends, and one looks
 * for neighbours that vouch for a mark. The row array must be filled beforehand, and the first two
 * cleaners also need the regions.
 */
#include "raster/cleantool/row_cleaning.h"

#include <algorithm>
#include <cstdlib>

#include "raster/cleantool/cell_objects.h"
#include "raster/cleantool/page_layout.h"

// Both decisions are global rather than part of the page context, so they hold for one page at a
// time.
std::int32_t isEnglish = -1;
std::int32_t isUpsidedown = -1;

namespace {

constexpr std::int32_t kSpeckMass = 12;
constexpr std::int32_t kSpeckledRho = 30;
// Lower than kSpeckledRho, so the row ends are cleaned on less speckled ground too.
constexpr std::int32_t kSpeckledEndsRho = 20;

// Only the list changes: the row's extents and nmembers keep their values. The member's own links
// are cleared, so loops save next first.
void UnlinkMember(TextRow* row, scObject* member) {
  if (member->prev != nullptr) {
    member->prev->next = member->next;
  } else {
    row->members = member->next;
  }
  if (member->next != nullptr) member->next->prev = member->prev;
  member->next = member->prev = nullptr;
}

// A resolution-scaled limit given for 300 dpi, kept at its 300-dpi value below 100 dpi.
std::int32_t Scaled(std::int32_t value, std::int32_t dpi) { return dpi < 100 ? value : value * dpi / 300; }

// The row's density, computed when not cached.
std::int32_t Density(PageContext* context, TextRow* row) {
  // Placeholders for the outputs, which RowSpeckDensity leaves unwritten when the density is
  // cached.
  std::int32_t count = 0;
  std::int64_t area = 0;
  return RowSpeckDensity(context, row, &count, &area);
}

// The shapes of a small mark beyond a row's main extent that make it look like punctuation.
struct EndMark {
  bool base, top, middle, dash, heavy;
};

EndMark ShapeOf(const TextRow* row, const scObject* m, std::int32_t massLimit) {
  const std::int32_t d = row->textheight;
  const double aspect = double(m->height) / double(m->width);
  const std::int32_t middle = (row->topline + row->baseline) / 2;
  // The line counts as near when it runs through the mark's vertical extent widened by slack on
  // both sides.
  auto near = [&](std::int32_t line, std::int32_t slack) { return m->ymin - slack <= line && line <= m->ymax + slack; };
  EndMark e;
  e.base = near(row->baseline, d / 8) && aspect > 0.8 && m->height > d / 10;
  e.top = near(row->topline, d / 8) && aspect > 0.8 && m->height > d / 10;
  e.middle = near(middle, d / 16) && m->height > d / 10 && m->width > d / 10;
  // A dash is flat and floats clear of both lines. With a body height of 40 it stays more than 8
  // from topline and baseline and is at least 9 wide.
  e.dash = aspect < 0.6 && m->ymax < row->baseline - d / 5 && m->ymin > row->topline + d / 5 &&
           m->width > std::int32_t(d / 4.5);
  e.heavy = m->mass >= massLimit;
  return e;
}

// l and r bound the row's main members. Upright text ends at the right, so a dash or a mark on the
// baseline is kept there at any distance, while at the left a baseline mark must lie within half a
// body height. Upside-down text swaps the sides and uses the topline instead of the baseline,
// whatever the script.
bool KeptAtEnd(const TextRow* row, const scObject* m, const EndMark& e, bool left, std::int32_t l, std::int32_t r) {
  const std::int32_t d = row->textheight;
  const bool english = isEnglish == 1;
  if (isUpsidedown == 1) {
    if (left) return e.dash || e.top || e.middle || e.heavy;
    return (e.top && m->xmin < r + d / 2) || e.middle || e.heavy;
  }
  if (left) {
    return (e.base && m->xmax > l - d / 2) || e.middle || e.heavy || (!english && (e.dash || e.top));
  }
  return e.dash || e.base || e.middle || e.heavy || (!english && e.top && m->xmin < r + d / 2);
}

void CleanRowEnds(PageContext* context, TextRow* row) {
  const std::int32_t span = row->ymax - row->ymin, q = span / 4;
  // At 300 dpi a mark of mass 120 is heavy enough to stay; in a row with a span of 90, a mass of
  // 90 already is.
  const std::int32_t massLimit = std::min(span, Scaled(120, context->dpi));
  std::int32_t l = 0, r = -1;
  bool found = false;
  for (const scObject* m = row->members; m != nullptr; m = m->next) {
    // Small marks do not stretch the main extent unless they are very heavy; otherwise a speck far
    // out would count as the row's end and protect itself.
    if (m->height < q && m->width < q && m->mass < 4 * span) continue;
    l = found ? std::min(l, m->xmin) : m->xmin;
    r = found ? std::max(r, m->xmax) : m->xmax;
    found = true;
  }
  // Without a main member l and r mean nothing, so the row is left alone.
  if (!found) return;
  for (scObject* m = row->members; m != nullptr;) {
    scObject* next = m->next;
    const bool left = m->xmax < l, beyond = left || m->xmin > r;
    if (m->height <= q && m->width <= q && beyond && !KeptAtEnd(row, m, ShapeOf(row, m, massLimit), left, l, r)) {
      m->mark = kClassRejected;
      UnlinkMember(row, m);
    }
    m = next;
  }
}

// Character mass of a member, its mass scaled down when it is much wider than high.
std::int64_t ScrubMass(const scObject* m) {
  // A member 60 wide and 20 high with mass 900 counts as 300, so one wide member does not inflate
  // the mean. The product is formed in 64 bits.
  return m->width > 2 * m->height ? std::int64_t(m->mass) * m->height / m->width : m->mass;
}

// Whether another member near the candidate vouches for it: a character over it, or a mark of
// similar mass over it or (up to three times per row) beside it.
bool Vouched(const TextRow* row, const scObject* c, std::int64_t characterMass, std::int32_t* besides) {
  const std::int32_t th = row->textheight, span = row->ymax - row->ymin, tolerance = th / 16;
  for (const scObject* o = row->members; o != nullptr; o = o->next) {
    if (o == c || o->xmin > c->xmax + span) continue;
    // Even a mark that vouches from beside has to share the candidate's horizontal range, give or
    // take the tolerance.
    if (o->xmin > c->xmax + tolerance || o->xmax < c->xmin - tolerance) continue;
    if (o->height >= th / 2 && 4 * std::int64_t(o->mass) >= characterMass) return true;
    const std::int64_t a = c->mass, b = o->mass;
    // Similar means that the masses differ by less than a fifth of their sum: 30 and 40 pass (50 <
    // 70), 20 and 40 do not (100 < 60 fails). Both must also exceed a tenth of the character mass,
    // or specks would vouch for each other.
    const bool similar = 5 * std::abs(a - b) < a + b && 10 * a > characterMass && 10 * b > characterMass;
    if (!similar) continue;
    // The sums are doubled centres, so this asks for centres closer than a quarter of the summed
    // widths: under 5 for widths 8 and 12.
    if (4 * std::abs((o->xmin + o->xmax) - (c->xmin + c->xmax)) < 2 * (o->width + c->width)) return true;
    if (*besides < 3 && 4 * std::abs((o->ymin + o->ymax) - (c->ymin + c->ymax)) < 2 * (o->height + c->height)) {
      ++*besides;
      return true;
    }
  }
  return false;
}

void ScrubRow(PageContext* context, TextRow* row) {
  const std::int32_t th = row->textheight, span = row->ymax - row->ymin;
  std::int64_t sum = 0;
  std::int32_t characters = 0;
  for (const scObject* m = row->members; m != nullptr; m = m->next) {
    if (m->height < th / 2) continue;
    sum += ScrubMass(m);
    ++characters;
  }
  // Rows of more than ten characters are left alone, and a row with none has no mean to divide
  // out.
  if (characters < 1 || characters > 10) return;
  const std::int64_t characterMass = sum / characters;
  // The page context's resolution is already guarded: never 0.
  const double limit = 0.085 * context->dpi;
  // Shared by all candidates of the row, so the first three in list order use up the allowance.
  std::int32_t besides = 0;
  for (scObject* m = row->members; m != nullptr;) {
    scObject* next = m->next;
    // Marks near the reading end are spared, since punctuation may stand there. In an upright row
    // from 100 to 500 with span 40, a mark starting beyond 480 is no candidate.
    const bool leading = isUpsidedown == 1 ? m->xmax >= row->xmin + span / 2 : m->xmin <= row->xmax - span / 2;
    const bool candidate = m->height <= th / 2 && m->width - 1 < limit && m->height - 1 < limit &&
                           4 * std::int64_t(m->mass) < characterMass && leading;
    if (candidate) {
      const bool middleThird = m->ymin > row->ymin + span / 3 && m->ymax < row->ymin + 2 * span / 3;
      const bool kept = (isEnglish == 0 && 10 * std::int64_t(m->mass) > characterMass && middleThird) ||
                        Vouched(row, m, characterMass, &besides);
      // Removal takes effect at once: a rejected mark can no longer vouch for candidates further
      // down the list.
      if (!kept) {
        m->mark = kClassRejected;
        UnlinkMember(row, m);
      }
    }
    m = next;
  }
}

// Running sums over all rows of one region; RegionThreshold turns them into a single mass limit.
struct RegionDots {
  std::int64_t characterSum = 0;
  std::int32_t characters = 0;
  std::int32_t dots = 0;
  std::int64_t dotSum = 0;
  std::int32_t largestDot = 0;
};

// Adds the row's characters and punctuation dots to the region's sums.
void GatherRowDots(const PageContext* context, const TextRow* row, RegionDots* region) {
  const std::int32_t th = row->textheight;
  std::int32_t zoneLow, zoneHigh;
  // The zone limits where a dot's upper edge may lie. Upright with baseline 140, ymax 155 and body
  // height 30 it runs from 129 to 150; for upside-down text it is placed around the topline.
  if (isUpsidedown == 1) {
    zoneLow = (row->topline + 2 * row->ymin) / 3;
    zoneHigh = row->topline - 1 + th / 3;
  } else {
    zoneLow = row->baseline - th / 3 - 1;
    zoneHigh = (row->baseline + 2 * row->ymax) / 3;
  }
  const std::int32_t dotHeight = std::int32_t(th * 0.3 + 0.5);
  std::int64_t rowSum = 0;
  std::int32_t rowCharacters = 0;
  for (const scObject* m = row->members; m != nullptr; m = m->next) {
    if (m->height < th / 2) continue;
    const std::int64_t mass = m->width > m->height ? std::int64_t(m->mass) * m->height / m->width : m->mass;
    rowSum += mass;
    ++rowCharacters;
  }
  region->characterSum += rowSum;
  region->characters += rowCharacters;
  // A row without characters has mean 0, and its dots are then judged by the fixed minimum mass,
  // height and zone alone.
  const std::int64_t rowMean = rowCharacters > 0 ? rowSum / rowCharacters : 0;
  const std::int64_t dotMinimum = std::int64_t(double(rowMean) * 0.04 + 0.5);
  const std::int64_t light = Scaled(1000, context->dpi);
  for (const scObject* m = row->members; m != nullptr; m = m->next) {
    // In rows of heavy characters a dot may weigh at most a ninth of the mean. With a row mean of
    // 1800 at 300 dpi, dots have a mass from 72 to 200.
    const bool dot = m->mass >= dotMinimum && m->mass >= 10 && (rowMean <= light || m->mass <= rowMean / 9) &&
                     m->height <= dotHeight && m->ymin >= zoneLow && m->ymin <= zoneHigh;
    if (!dot) continue;
    ++region->dots;
    region->dotSum += m->mass;
    region->largestDot = std::max(region->largestDot, m->mass);
  }
}

std::int64_t RegionThreshold(const PageContext* context, const RegionDots& region) {
  // Without characters the mean is 0, which brings the threshold to 0 through the last minimum, so
  // nothing in the region is light enough to delete.
  const std::int64_t mean = region.characters > 0 ? region.characterSum / region.characters : 0;
  const std::int64_t dotmass1 = std::int64_t(double(mean) * 0.04);
  std::int64_t dotmass = dotmass1;
  if (region.dots >= 2 && isEnglish == 1) {
    // The largest dot is left out as a possible outlier, which takes two dots to avoid dividing by
    // zero. With mean 500 and five dots of sum 300, the largest 100, this gives 25; averaged with
    // 20 the limit is 22.
    const std::int64_t dotmass2 = ((region.dotSum - region.largestDot) / (region.dots - 1)) / 2;
    dotmass = (dotmass1 + dotmass2) / 2;
  }
  dotmass = std::min<std::int64_t>(dotmass, Scaled(78, context->dpi));
  return std::min(dotmass, mean / 5);
}

}  // namespace

std::int32_t RowSpeckDensity(PageContext* context, TextRow* row, std::int32_t* count,
                             std::int64_t* area) {
  // The cache holds the density plus one, so 0 means not yet computed. On this path count and area
  // are not written, and later deletions do not change the answer.
  if (row->rhoCache > 0) return row->rhoCache - 1;
  const std::int32_t dy = row->ymax - row->ymin, dx = row->xmax - row->xmin;
  // The margin around the row is two thirds of its shorter side: 20 for a row of 400 by 30.
  const std::int32_t m = (2 * std::min(dy, dx)) / 3;
  // The row's extents along the page's axes.
  const std::int32_t a = row->swapped ? row->ymin : row->xmin, b = row->swapped ? row->ymax : row->xmax;
  const std::int32_t c = row->swapped ? row->xmin : row->ymin, e = row->swapped ? row->xmax : row->ymax;
  const std::int32_t x1 = std::max(a - m, 0), x2 = std::min(b + m, context->width - 1);
  const std::int32_t y1 = std::max(c - m, 0), y2 = std::min(e + m, context->height - 1);
  ObjectArray* array = GetObjectList(context);
  // Nothing is cached here, so a later call tries again.
  if (array == nullptr) return 0;
  GetCellObjects(&context->grid, x1, y1, x2, y2, 0, array, 1, 0);
  std::int32_t specks = 0;
  for (std::int32_t i = 0; i < array->count; ++i) specks += array->items[i]->mass < kSpeckMass ? 1 : 0;
  ReleaseObjectList(array);
  // For that 400 by 30 row away from the page edges this is 440 * 70 - 12000 = 18800; six specks
  // then give a density of 31. Clamping to the page can shrink the window, hence the test for a
  // positive area below.
  const std::int64_t surroundings = std::int64_t(x2 - x1) * (y2 - y1) - std::int64_t(dx) * dy;
  const std::int64_t rho = surroundings > 0 ? std::int64_t(specks) * 100000 / surroundings : 0;
  *count = specks;
  *area = surroundings;
  // Capped one below the maximum so that adding one for the cache cannot overflow.
  const std::int32_t stored = std::int32_t(std::min<std::int64_t>(rho, INT32_MAX - 1));
  row->rhoCache = stored + 1;
  return stored;
}

void set_isEnglish(PageContext* context) {
  // An earlier decision stands until a caller sets isEnglish back to -1.
  if (isEnglish != -1) return;
  isEnglish = 0;
  isUpsidedown = 0;
  std::int64_t totalWidth = 0, kanjiWidth = 0;
  std::int32_t topCount = 0, bottomCount = 0;
  for (std::int32_t i = 0; i < context->rowCount; ++i) {
    const TextRow* row = context->rowArray[i];
    if (row->nmembers <= 3) continue;
    const std::int32_t width = row->xmax - row->xmin + 1;
    totalWidth += width;
    const std::int32_t h = row->height, half = h / 2;
    // Heights halfway into the bands above the topline and below the baseline, where ascenders and
    // descenders cross.
    const std::int32_t topMid = (row->topline + row->ymin) / 2, bottomMid = (row->baseline + row->ymax) / 2;
    std::int32_t bars = 0, squares = 0, members = 0;
    for (const scObject* m = row->members; m != nullptr; m = m->next) {
      ++members;
      const std::int32_t mh = m->height, mw = m->width;
      // Bars are strokes more than twice as long as thick: in a row 40 high, a member 30 wide and
      // 10 high is one.
      if ((mh < half && mw > half && mw > 2 * mh) || (mw < half && mh > half && mh > 2 * mw)) ++bars;
      if (std::abs(h - mh) < 0.1 * h && std::abs(mw - mh) < 0.1 * std::max(mw, mh)) ++squares;
      if (m->ymin < topMid && topMid < m->ymax) ++topCount;
      if (m->ymin < bottomMid && bottomMid < m->ymax) ++bottomCount;
    }
    // The share is a whole percentage, so one square among 16 members (6) is enough and one among
    // 20 (5) is not. The row then counts with its full width.
    if (members > 0 && squares * 100 / members > 5 && bars > 0) kanjiWidth += width;
  }
  if (totalWidth > 0 && kanjiWidth * 100 / totalWidth < 25) isEnglish = 1;
  // Upright Latin text has more ascenders than descenders, so fewer crossings above than below
  // suggest a turned page.
  if (isEnglish == 1 && topCount < bottomCount) isUpsidedown = 1;
  // With fewer than ten crossings on either side the evidence is too thin, and both decisions fall
  // back to 0.
  if (topCount < 10 || bottomCount < 10) isEnglish = isUpsidedown = 0;
}

void clean_rows(PageContext* context) {
  // Without this reset the decision made for an earlier page or cleaner would be kept.
  isEnglish = -1;
  set_isEnglish(context);
  for (TextRegion* region = context->regions; region != nullptr; region = region->next) {
    RegionDots dots;
    // Every row contributes before any member is deleted, including rows too clean to be worked
    // on, so the threshold does not depend on the order of deletion.
    for (TextRow* row = region->rows; row != nullptr; row = row->next) GatherRowDots(context, row, &dots);
    const std::int64_t threshold = RegionThreshold(context, dots);
    for (TextRow* row = region->rows; row != nullptr; row = row->next) {
      if (Density(context, row) < kSpeckledRho) continue;
      const std::int32_t small = row->textheight / 4;
      for (scObject* m = row->members; m != nullptr;) {
        scObject* next = m->next;
        // All four tests must hold, so a member whose mpRatio reaches thickStroke stays however
        // light it is.
        if (m->mpRatio < context->thickStroke && m->mass < threshold && m->height < small && m->width < small) {
          m->mark = kClassRejected;
          UnlinkMember(row, m);
        }
        m = next;
      }
    }
  }
}

void clean_rowends(PageContext* context) {
  isEnglish = -1;
  set_isEnglish(context);
  for (TextRegion* region = context->regions; region != nullptr; region = region->next) {
    for (TextRow* row = region->rows; row != nullptr; row = row->next) {
      if (Density(context, row) >= kSpeckledEndsRho) CleanRowEnds(context, row);
    }
  }
}

void scrub_rows(PageContext* context) {
  isEnglish = -1;
  set_isEnglish(context);
  // Walks the row array instead of the regions, since each row is judged by its own characters
  // alone.
  for (std::int32_t i = 0; i < context->rowCount; ++i) {
    TextRow* row = context->rowArray[i];
    if (Density(context, row) >= kSpeckledRho) ScrubRow(context, row);
  }
}
