#include "raster/textrec/text_convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "raster/picture/rast_error.h"
#include "raster/picture/row_access.h"
#include "raster/textrec/icr_classifier.h"
#include "raster/textrec/icr_font_sets.h"
#include "raster/textrec/text_characters.h"
#include "raster/textrec/text_draw_state.h"
#include "raster/textrec/text_neighbours.h"
#include "raster/textrec/ragged_edges.h"
#include "raster/textrec/text_pieces.h"
#include "raster/textrec/text_strings.h"
#include "raster/textrec/textrec_memory.h"
#include "raster/textrec/touch_split.h"

namespace {

bool Ambiguous(const char* id, const reditTextConvert& r) {
  for (int i = 0; i < r.numAmbiguous && r.ambiguous != nullptr; ++i) {
    const char* entry = r.ambiguous[i];
    if (entry == nullptr || *entry == '\0') break;
    if (std::strncmp(id, entry, 8) == 0) return true;
  }
  return false;
}

int HeightFor(int orientation, const TextBox& box, int size) {
  int h = size;
  if (orientation == 0 || orientation == 180) h = box.ymax - box.ymin;
  if (orientation == 90 || orientation == 270) h = box.xmax - box.xmin;
  return std::max(h, 1);
}

enum class Step { kDone, kCancelled, kFailed };

// Per orientation of the list, whether a character read at it is taken with the centre that its
// own upright frame gives (so that upright patterns meet it cell for cell): at every turned
// orientation for which no open set holds patterns trained at that orientation; those were taken
// with the picture's centre and are met with it.
std::vector<bool> UprightFrames() {
  std::vector<bool> frames;
  for (const IcrOrientation* o = icrOrientations(); o != nullptr; o = o->next) {
    bool trainedTurned = false;
    for (const IcrFontSet* set = icrFontSets(); set != nullptr && !trainedTurned; set = set->next) {
      for (const IcrPattern* t = set->patterns; t != nullptr && !trainedTurned; t = t->next) {
        trainedTurned = t->orient != 0 && t->orient == o->angle;
      }
    }
    frames.push_back(textNormalisedAngle(o->angle) % 360 != 0 && !trainedTurned);
  }
  return frames;
}

// What classification leaves for verification and training: the pattern (null when the
// character lies outside the size range), its box and centre.
struct Classified {
  IcrPattern* pattern;
  TextBox box;
  std::int32_t cx, cy;
  bool verified;
};

// The result of one orientation's best match.
void Take(TextCharResult& result, const IcrResult& found, const TextBox& box) {
  std::memcpy(result.id, found.id, 8);
  result.confidence = found.confidence;
  result.orientation = found.orientation;
  result.size = found.size;
  result.height = HeightFor(result.orientation, box, result.size);
}

// The best of the orientations' matches: the highest confidence, the first on a tie.
int Best(const IcrResult* each, int orientations) {
  int best = 0;
  for (int k = 1; k < orientations; ++k) {
    if (each[k].confidence > each[best].confidence) best = k;
  }
  return best;
}

// Classifies at every orientation: each gets one result per orientation of the list.
Step Classify(TextItem& item, Classified& c, IcrResult* each, int orientations,
              const std::vector<bool>& uprightFrame, const reditTextConvert& r) {
  TextCharResult& result = item.result;
  c = Classified{};
  const int extracted = icrExtractPattern(*item.character, r.minCharSize, r.maxCharSize,
                                          &c.pattern, &c.box, &c.cx, &c.cy);
  if (extracted == -1) {
    c.verified = true;
    return Step::kDone;
  }
  if (extracted == 0) {
    RastFail(18, "ERROR: Failure in Character Recognition");
    return Step::kFailed;
  }
  std::vector<IcrPattern*> turned;
  std::size_t k = 0;
  for (const IcrOrientation* o = icrOrientations(); o != nullptr; o = o->next, ++k) {
    IcrPattern* p = nullptr;
    TextBox box;
    std::int32_t cx, cy;
    if (uprightFrame[k] &&
        icrExtractPattern(*item.character, r.minCharSize, r.maxCharSize, &p, &box, &cx, &cy,
                          o->angle) == 0) {
      for (IcrPattern* q : turned) TextFree(q);
      RastFail(18, "ERROR: Failure in Character Recognition");
      return Step::kFailed;
    }
    turned.push_back(p);
  }
  icrClassifyEach(icrFontSets(), *c.pattern, turned.data(), icrOrientations(), each);
  for (IcrPattern* q : turned) TextFree(q);
  Take(result, each[Best(each, orientations)], c.box);
  return Step::kDone;
}

// The orientation of each character taken with its neighbours: a glyph that reads nearly as
// well at another orientation (o, x, n against u) goes with the characters round it. Each
// orientation's confidence is summed over the character and every classified character whose
// box lies within three times the larger of their sizes (its word and the next); the highest
// sum wins, the first on a tie.
void ChooseOrientations(TextItem* items, const Classified* classified, const IcrResult* each,
                        std::uint32_t count, int orientations) {
  std::vector<std::uint32_t> taken;
  std::vector<TextBox> boxes;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (classified[i].pattern == nullptr) continue;
    taken.push_back(i);
    boxes.push_back(classified[i].box);
  }
  const auto near = textNeighbours(boxes);
  const auto result = [&](std::uint32_t i, int k) -> const IcrResult& {
    return each[i * std::uint32_t(orientations) + std::uint32_t(k)];
  };
  std::vector<long> sums(static_cast<std::size_t>(orientations));
  for (std::size_t n = 0; n < taken.size(); ++n) {
    std::fill(sums.begin(), sums.end(), 0);
    for (std::uint32_t m : near[n]) {
      for (int k = 0; k < orientations; ++k) sums[std::size_t(k)] += result(taken[m], k).confidence;
    }
    int chosen = 0;
    for (int k = 1; k < orientations; ++k) {
      if (sums[std::size_t(k)] > sums[std::size_t(chosen)]) chosen = k;
    }
    Take(items[taken[n]].result, result(taken[n], chosen), boxes[n]);
  }
}

// Offers a classified character to the verifier when it is doubtful, then trains or releases
// its pattern.
Step Verify(TextItem& item, Classified& c, const reditTextConvert& r) {
  TextCharResult& result = item.result;
  c.verified = true;
  IcrPattern* pattern = c.pattern;
  c.pattern = nullptr;
  const auto verify = reinterpret_cast<TextVerifyFunction>(r.ptrVerifyFunction);
  const bool offered = verify != nullptr && r.wordflag == 0 &&
                       (result.confidence <= int(r.recogthresh) || Ambiguous(result.id, r));
  int train = 0;
  if (offered) {
    if (!textSetDrawState(c.cx, c.cy, result.size, item.character->runs,
                          item.character->runCount)) {
      TextFree(pattern);
      RastFail(19, "ERROR: Out of memory in Character Recognition");
      return Step::kFailed;
    }
    char id[8];
    std::memcpy(id, result.id, 8);
    double height = result.height, orientation = result.orientation;
    const int answer = verify(icrTrainingSet() != nullptr ? 1 : 3, id, 8, &height, &orientation,
                              result.confidence, textDrawContext, textDrawCharacter, &train);
    textClearDrawState();
    if (answer == 0) {
      TextFree(pattern);
      return Step::kCancelled;
    }
    if (answer < 0) {
      std::memset(id, 0, 8);
      train = 0;
      height = 0;
    }
    std::memcpy(result.id, id, 8);
    if (int(orientation) != result.orientation) {
      result.orientation = int(orientation);
      if (height != result.height) {
        result.size = result.height = std::max(1, int(height));
      } else {
        result.height = HeightFor(result.orientation, c.box, result.size);
      }
    } else if (height != result.height) {
      result.size = result.height = std::max(1, int(height));
    }
  } else if ((verify == nullptr || r.wordflag != 0) && result.id[0] == '\0') {
    result.id[0] = '?';
  }
  if (train != 0) {
    icrAddTrainedPattern(pattern, result.id, result.size, result.orientation);
  } else {
    TextFree(pattern);
  }
  return Step::kDone;
}

// Verification follows the strings: for each orientation of the list, its characters in the
// order in which that pass reads them, then any left (an orientation outside the list).
Step VerifyInReadingOrder(TextItem* items, Classified* classified, std::uint32_t count,
                          const reditTextConvert& r) {
  const auto each = [&](auto wanted) {
    for (std::uint32_t i = 0; i < count; ++i) {
      Classified& c = classified[items[i].index];
      if (c.verified || !wanted(items[i])) continue;
      const Step step = Verify(items[i], c, r);
      if (step != Step::kDone) return step;
    }
    return Step::kDone;
  };
  for (const IcrOrientation* o = icrOrientations(); o != nullptr; o = o->next) {
    const int angle = textNormalisedAngle(o->angle);
    textOrderPass(items, count, o->angle);
    const Step step = each([&](const TextItem& item) { return item.result.orientation == angle; });
    if (step != Step::kDone) return step;
  }
  return each([](const TextItem&) { return true; });
}

// The corner of a string that begins with this character: the bottom-left of its box in its
// upright frame, carried back into the picture.
void PlaceCorner(TextItem& item) {
  TextChar& ch = *item.character;
  const TextBox box = textCharacterBox(ch);
  const double cx = (box.xmin + box.xmax) / 2, cy = (box.ymin + box.ymax) / 2;
  ch.centreX = std::uint32_t(cx);
  ch.centreY = std::uint32_t(cy);
  if (item.result.orientation == 0) {
    item.result.corner = geoPoint{double(box.xmin), double(box.ymax)};
    return;
  }
  const float theta = float(item.result.orientation / 360.0 * 6.283185307);
  const double c = std::cos(theta), s = std::sin(theta);
  double minX = cx, maxY = cy;
  for (std::uint32_t k = 0; k < ch.runCount; ++k) {
    const double y = ch.runs[k].row;
    for (const double x : {double(ch.runs[k].first), double(ch.runs[k].last)}) {
      minX = std::min(minX, cx + (x - cx) * c - (y - cy) * s);
      maxY = std::max(maxY, cy + (y - cy) * c + (x - cx) * s);
    }
  }
  item.result.corner =
      geoPoint{cx + (minX - cx) * c + (maxY - cy) * s, cy + (maxY - cy) * c - (minX - cx) * s};
}

// Draws the characters that were read back into the emptied picture, each run grown by a pixel
// on every side. 1, or 0 when memory runs out.
int DrawRead(TPicture* picture, const TextChar* list, std::vector<std::uint32_t> read) {
  std::sort(read.begin(), read.end());
  read.erase(std::unique(read.begin(), read.end()), read.end());
  const std::int64_t lastRow = std::int64_t(picture->rows) - 1;
  const std::int32_t lastColumn = std::int32_t(picture->columns) - 1;
  std::uint32_t index = 0;
  auto wanted = read.begin();
  for (const TextChar* c = list; c != nullptr && wanted != read.end(); c = c->next, ++index) {
    if (*wanted != index) continue;
    ++wanted;
    for (std::uint32_t k = 0; k < c->runCount; ++k) {
      const TextRun& run = c->runs[k];
      const std::int32_t first = std::max(run.first - 1, 0);
      const std::int32_t last = std::min(run.last + 1, lastColumn);
      for (std::int64_t row = std::max<std::int64_t>(run.row - 1, 0);
           row <= std::min<std::int64_t>(std::int64_t(run.row) + 1, lastRow); ++row) {
        if (PutSliceTPicture(picture, std::uint32_t(row), std::uint32_t(first), last, 1) == 0) {
          return 0;
        }
      }
    }
  }
  return 1;
}

// Hands each orientation's strings to the callback. The characters of the strings it wrote are
// drawn back into the emptied picture as soon as it returns, so that whatever stops a later pass
// leaves in the picture exactly the characters that became text; a string it emptied did not
// become text and its characters stay in the image. `delivered` tells whether any did.
int RunPasses(TPicture* picture, const TextChar* list, TextItem* items, std::uint32_t count,
              const reditTextConvert& r, bool& delivered) {
  const auto callback = reinterpret_cast<TextStringsCallback>(r.callback);
  const TextStringSettings settings{
      r.char_alignment < 0 ? 0.0 : double(int(r.char_alignment)),
      r.spacesize <= 0 ? 1.0 : r.spacesize,
      r.maxSpaces,
      r.wordflag,
      r.wordlowsim,
      r.wordhighsim,
      reinterpret_cast<TextWordVerifyFunction>(r.ptrWordVerifyFunction)};
  int first = 1;
  for (const IcrOrientation* o = icrOrientations(); o != nullptr; o = o->next) {
    // The strings go back whichever way the pass ends, the callback throwing included.
    struct HeldStrings {
      TextStrings strings{};
      bool built = false;
      ~HeldStrings() {
        if (built) textFreeStrings(&strings);
      }
    } held;
    std::vector<std::vector<std::uint32_t>> readPerString;
    if (textBuildStrings(items, count, o->angle, settings, &held.strings, &readPerString) == 0)
      return 0;
    held.built = true;
    if (callback == nullptr) return 0;
    const TextStrings& strings = held.strings;
    callback(strings.count, strings.strings, strings.heights, strings.corners, o->angle, first);
    first = 0;
    std::vector<std::uint32_t> read;
    for (int n = 0; n < strings.count; ++n) {
      if (strings.strings[n] == nullptr || strings.strings[n][0] == 0) continue;
      read.insert(read.end(), readPerString[std::size_t(n)].begin(),
                  readPerString[std::size_t(n)].end());
    }
    delivered = delivered || !read.empty();
    if (DrawRead(picture, list, std::move(read)) == 0) {
      return RastFail(19, "ERROR: Out of memory in Character Recognition");
    }
  }
  return 1;
}

// What a conversion holds, given back whichever way it ends.
struct Holdings {
  TextChar* list = nullptr;
  TextItem* items = nullptr;
  Classified* classified = nullptr;
  std::uint32_t classifiedCount = 0;
  Holdings() = default;
  Holdings(const Holdings&) = delete;
  Holdings& operator=(const Holdings&) = delete;
  ~Holdings() {
    if (classified != nullptr) {
      for (std::uint32_t i = 0; i < classifiedCount; ++i) TextFree(classified[i].pattern);
      TextFree(classified);
    }
    TextFree(items);
    textFreeCharacters(list);
  }
};

int Convert(TPicture* picture, const reditTextConvert& r, bool& delivered) {
  Holdings held;
  TextChar*& list = held.list;
  bool ragged = false;
  std::vector<TextBridge> bridges;
  if (textSmoothRaggedEdges(picture, &ragged, &bridges) == 0) {
    return RastFail(19, "ERROR: Out of memory in Character Recognition");
  }
  if (textFindCharacters(picture, &list) == 0 || list == nullptr) return 0;
  if (r.touchflag != 0 && touchSplittingOn() &&
      textSplitTouching(&list, r.maxCharSize, r.minCharSize, icrOrientations()) == 0) {
    return 0;
  }
  if (textJoinPieces(&list, r.minCharSize, r.maxCharSize, ragged) == 0 ||
      textJoinAcrossBridges(&list, bridges, r.minCharSize, r.maxCharSize) == 0 ||
      (ragged && textJoinAcrossGaps(&list, r.minCharSize, r.maxCharSize) == 0)) {
    return 0;
  }
  std::uint32_t count = 0;
  for (TextChar* c = list; c != nullptr; c = c->next) ++count;
  held.items = static_cast<TextItem*>(TextAlloc(count, sizeof(TextItem)));
  if (held.items == nullptr) return RastFail(19, "ERROR: Out of memory in Character Recognition");
  held.classified = static_cast<Classified*>(TextAlloc(count, sizeof(Classified)));
  if (held.classified == nullptr) {
    return RastFail(19, "ERROR: Out of memory in Character Recognition");
  }
  held.classifiedCount = count;
  TextItem* items = held.items;
  Classified* classified = held.classified;
  std::uint32_t n = 0;
  for (TextChar* c = list; c != nullptr; c = c->next, ++n) {
    items[n].character = c;
    items[n].index = n;
  }
  int answer = 1;
  int orientations = 0;
  for (const IcrOrientation* o = icrOrientations(); o != nullptr; o = o->next) ++orientations;
  std::vector<IcrResult> each(std::size_t(count) * std::size_t(std::max(orientations, 1)));
  const std::vector<bool> uprightFrames = UprightFrames();
  for (std::uint32_t i = 0; i < count && answer == 1; ++i) {
    if (Classify(items[i], classified[i], &each[std::size_t(i) * std::size_t(std::max(orientations, 1))],
                 orientations, uprightFrames, r) != Step::kDone) {
      answer = 0;
    }
  }
  if (answer == 1 && orientations > 1) {
    ChooseOrientations(items, classified, each.data(), count, orientations);
  }
  if (answer == 1 && VerifyInReadingOrder(items, classified, count, r) != Step::kDone) answer = 0;
  if (answer == 1) {
    for (std::uint32_t i = 0; i < count; ++i) PlaceCorner(items[i]);
    answer = RunPasses(picture, list, items, count, r, delivered);
  }
  return answer;
}

}  // namespace

int textConvert(TPicture* picture, const reditTextConvert* record) {
  if (record == nullptr) return 0;
  // The passes work in standard containers and call back into the caller: whatever ends them
  // (in practice a refused allocation) ends the conversion as a memory shortage, everything it
  // held given back. A run that stops before any text was handed over leaves its picture empty,
  // so that the caller erases nothing.
  bool delivered = false;
  int answer = 0;
  try {
    answer = Convert(picture, *record, delivered);
  } catch (...) {
    answer = RastFail(19, "ERROR: Out of memory in Character Recognition");
  }
  if (answer == 0 && !delivered) ClearTPicture(picture);
  return answer;
}
