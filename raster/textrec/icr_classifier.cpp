#include "raster/textrec/icr_classifier.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "raster/textrec/textrec_memory.h"

namespace {

constexpr int kIcrCentre = 10;
int weights[6][6];
bool tablesMade = false;
IcrOrientation* orientationList = nullptr;

void MakeTables() {
  if (tablesMade) return;
  for (int j = 0; j < 6; ++j) {
    for (int k = 0; k < 6; ++k) {
      weights[j][k] = int(255.0f / std::exp(float(j * j + k * k) / 5.0f));
    }
  }
  tablesMade = true;
}

void FreeOrientations(IcrOrientation* list) {
  while (list != nullptr) {
    IcrOrientation* next = list->next;
    TextFree(list);
    list = next;
  }
}

// Extraction centres a glyph on cell 10 (offsets truncated toward zero on either side), so the
// cells are turned about cell 10 and rounded to the nearest: a glyph turned by a quarter or half
// turn then meets its upright pattern cell for cell.
void BuildSources(IcrOrientation& o) {
  const double theta = o.angle / 180.0 * 3.141592653589793;
  const double c = std::cos(theta), s = std::sin(theta);
  for (int j = 0; j < kIcrSide; ++j) {
    for (int k = 0; k < kIcrSide; ++k) {
      const double dj = j - kIcrCentre, dk = k - kIcrCentre;
      const int first = int(std::lround(dj * c + dk * s)) + kIcrCentre;
      const int second = int(std::lround(dk * c - dj * s)) + kIcrCentre;
      const bool inside = first >= 0 && first <= 19 && second >= 0 && second <= 19;
      o.source[j][k][0] = std::int8_t(inside ? first : -1);
      o.source[j][k][1] = std::int8_t(inside ? second : -1);
    }
  }
}

void Smooth(IcrPattern& p) {
  IcrPattern original = p;
  for (int i = 0; i < kIcrSide; ++i) {
    for (int j = 0; j < kIcrSide; ++j) {
      if (original.cells[i][j] == 255) continue;
      int sum = 0, count = 0;
      for (int l = -5; l <= 5; ++l) {
        for (int m = -5; m <= 5; ++m) {
          const int a = i + l, b = j + m;
          if (a < 0 || a >= kIcrSide || b < 0 || b >= kIcrSide) continue;
          if (original.cells[a][b] != 255) continue;
          sum += weights[std::abs(l)][std::abs(m)];
          ++count;
        }
      }
      p.cells[i][j] = std::uint8_t(count == 0 ? 0 : sum / count);
    }
  }
  p.sumsqrs = icrSumOfSquares(p);
}

// Normalised correlation 0..255 of the sums; 0 when either pattern is blank.
int Correlation(std::int64_t cross, std::int64_t unknownSquares, std::int64_t trainedSquares) {
  if (unknownSquares < 1 || trainedSquares < 1) return 0;
  const int score =
      int(double(cross * 255) / std::sqrt(double(unknownSquares) * double(trainedSquares)));
  return std::min(score, 255);
}

// The unknown's cells in the trained pattern's order through an orientation's mapping, a cell
// without source 0 (it adds nothing to the cross sum): made once per unknown and orientation, so
// that weighing a trained pattern is one plain sum over its cells.
struct MappedCells {
  std::uint8_t cells[kIcrSide * kIcrSide];
};

MappedCells Mapped(const IcrPattern& u, const IcrOrientation* o) {
  MappedCells m{};
  for (int j = 0; j < kIcrSide; ++j) {
    for (int k = 0; k < kIcrSide; ++k) {
      std::uint8_t& cell = m.cells[j * kIcrSide + k];
      if (o == nullptr) {
        cell = u.cells[j][k];
      } else if (o->source[j][k][0] >= 0) {
        cell = u.cells[o->source[j][k][0]][o->source[j][k][1]];
      }
    }
  }
  return m;
}

// The correlation of the unknown (its mapped cells and its own sum of squares) with a trained
// pattern over all the cells.
int FullScore(const MappedCells& u, std::int32_t unknownSquares, const IcrPattern& t) {
  const std::uint8_t* trained = &t.cells[0][0];
  // 400 cells of at most 255 * 255 each stay well inside 32 bits.
  std::int32_t s = 0;
  for (int i = 0; i < kIcrSide * kIcrSide; ++i) s += std::int32_t(u.cells[i]) * trained[i];
  return Correlation(s / 400, unknownSquares, t.sumsqrs);
}

int NormalisedAngle(int angle) {
  if (angle < 0) return angle + 360;
  if (angle > 360) return angle - 360;
  return angle;
}

}  // namespace

std::int32_t icrSumOfSquares(const IcrPattern& pattern) {
  std::int64_t sum = 0;
  for (const auto& group : pattern.cells) {
    for (std::uint8_t cell : group) sum += cell * cell;
  }
  return std::int32_t(sum / 400);
}

int icrExtractPattern(const TextChar& character, int minSize, int maxSize, IcrPattern** pattern,
                      TextBox* box, std::int32_t* centreX, std::int32_t* centreY, int angle) {
  MakeTables();
  *pattern = nullptr;
  *box = textCharacterBox(character);
  *centreX = (box->xmax - box->xmin) / 2 + box->xmin;
  *centreY = (box->ymax - box->ymin) / 2 + box->ymin;
  int d = std::max(box->xmax - box->xmin, box->ymax - box->ymin);
  if (d < minSize || d > maxSize) return -1;
  if (d == 0) d = 1;
  auto* p = static_cast<IcrPattern*>(TextAlloc(1, sizeof(IcrPattern)));
  if (p == nullptr) return 0;
  p->gsize = std::int16_t(std::min(d, 32767));
  p->id[0] = '?';
  // A small character paints a block per pixel; the block is kept centred on the pixel (an odd
  // block, one cell wider where the scale alone gives an even one) so that a glyph turned by a
  // half or quarter turn paints the turned pattern, not one shifted by a cell.
  const int scale = 15 / d, n = scale % 2 == 1 ? scale + 1 : scale, h = n / 2;
  // The centre rounds down in the glyph's own upright frame: for a turned glyph that is up
  // along the picture axes its turn reverses (both for a half turn, one for a quarter turn).
  const int turned = NormalisedAngle(angle) % 360;
  const bool upX = turned == 180 || turned == 270, upY = turned == 90 || turned == 180;
  const std::int32_t midX = upX ? box->xmin + (box->xmax - box->xmin + 1) / 2 : *centreX;
  const std::int32_t midY = upY ? box->ymin + (box->ymax - box->ymin + 1) / 2 : *centreY;
  for (std::uint32_t r = 0; r < character.runCount; ++r) {
    const TextRun& run = character.runs[r];
    const int v = int(double(run.row - midY) * 15.0 / d) + 10;
    for (std::int32_t x = run.first; x <= run.last; ++x) {
      const int u = int(double(x - midX) * 15.0 / d) + 10;
      for (int a = 0; a <= n; ++a) {
        for (int b = 0; b <= n; ++b) {
          const int i = u + a - h, j = v + b - h;
          if (i >= 0 && i < kIcrSide && j >= 0 && j < kIcrSide) p->cells[i][j] = 255;
        }
      }
    }
  }
  Smooth(*p);
  *pattern = p;
  return 1;
}

namespace {

// The best match over every set, pattern and orientation, kept in one slot for all
// orientations or in one slot per orientation of the list (perOrientation).
void ClassifyInto(const IcrFontSet* sets, const IcrPattern& unknown,
                  const IcrPattern* const* turned, const IcrOrientation* orientations,
                  bool perOrientation, IcrResult* results) {
  int slots = 1;
  if (perOrientation) {
    slots = 0;
    for (const IcrOrientation* o = orientations; o != nullptr; o = o->next) ++slots;
  }
  std::vector<int> best(std::size_t(std::max(slots, 1)), -32000);
  for (int i = 0; i < slots; ++i) {
    results[i] = IcrResult{};
    results[i].size = unknown.gsize;
  }
  // Per orientation: the unknown it reads (turned where given) and its cells through the
  // orientation's mapping; patterns trained at an orientation of their own meet the unknown as
  // it stands.
  std::vector<const IcrPattern*> readAs;
  std::vector<MappedCells> mapped;
  int index = 0;
  for (const IcrOrientation* o = orientations; o != nullptr; o = o->next, ++index) {
    const IcrPattern* u = turned != nullptr && turned[index] != nullptr ? turned[index] : &unknown;
    readAs.push_back(u);
    mapped.push_back(Mapped(*u, o));
  }
  const MappedCells asItStands = Mapped(unknown, nullptr);
  for (const IcrFontSet* set = sets; set != nullptr; set = set->next) {
    for (IcrPattern* t = set->patterns; t != nullptr; t = t->next) {
      index = 0;
      for (const IcrOrientation* o = orientations; o != nullptr; o = o->next, ++index) {
        const std::size_t k = perOrientation ? std::size_t(index) : 0;
        if (t->orient != 0 && o->angle != t->orient) continue;
        // Every pattern is weighed by all its cells: a glyph read at another size than it was
        // trained at can agree less with its own pattern than with a look-alike met earlier on a
        // sample of the cells, and still match its own best over all of them.
        const int score = t->orient != 0
                              ? FullScore(asItStands, unknown.sumsqrs, *t)
                              : FullScore(mapped[std::size_t(index)], readAs[std::size_t(index)]->sumsqrs, *t);
        if (score <= best[k]) continue;
        if (t->gsize < 1 && t->size < 1) continue;
        if (t->gsize < 1) t->gsize = t->size;
        if (t->size < 1) t->size = t->gsize;
        best[k] = score;
        std::memcpy(results[k].id, t->id, kIcrIdSize);
        results[k].orientation = NormalisedAngle(o->angle);
        results[k].size = std::max(1, int(unknown.gsize) * t->size / t->gsize);
      }
    }
  }
  for (int i = 0; i < slots; ++i) results[i].confidence = std::max(0, best[std::size_t(i)] * 100 / 255);
}

}  // namespace

IcrResult icrClassify(const IcrFontSet* sets, const IcrPattern& unknown,
                      const IcrOrientation* orientations) {
  IcrResult result;
  ClassifyInto(sets, unknown, nullptr, orientations, false, &result);
  return result;
}

void icrClassifyEach(const IcrFontSet* sets, const IcrPattern& unknown,
                     const IcrPattern* const* turned, const IcrOrientation* orientations,
                     IcrResult* results) {
  ClassifyInto(sets, unknown, turned, orientations, true, results);
}

int icrInit(const std::int16_t* angles, int count) {
  MakeTables();
  IcrOrientation* list = nullptr;
  IcrOrientation** tail = &list;
  for (int i = 0; i < count; ++i) {
    auto* o = static_cast<IcrOrientation*>(TextAlloc(1, sizeof(IcrOrientation)));
    if (o == nullptr) {
      FreeOrientations(list);
      return 0;
    }
    o->angle = angles[i];
    BuildSources(*o);
    *tail = o;
    tail = &o->next;
  }
  FreeOrientations(orientationList);
  orientationList = list;
  return 1;
}

const IcrOrientation* icrOrientations() { return orientationList; }
