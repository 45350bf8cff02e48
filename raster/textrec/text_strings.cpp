#include "raster/textrec/text_strings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "raster/picture/rast_error.h"
#include "raster/textrec/text_draw_state.h"
#include "raster/textrec/textrec_memory.h"
#include "raster/textrec/word_dictionary.h"

namespace {

struct CharBox {
  double x1, x2, y1, y2;
};

// What a stem's ink says of its name, in the pass's frame.
enum class StemInk {
  kPlain,   // ink on every line, no line in its upper part narrower than half its usual width
  kDotted,  // a mark no wider than twice the stem above a blank stretch in its upper part: an i's dot
  kOther,   // anything else (a narrow neck may be an i's dot bridged by noise, or a cut stem)
};

// One character of a string: a space, or one character of a glyph's id (a ligature's id gives
// several, each with the glyph's boxes).
struct StringChar {
  char id;
  CharBox box;       // in the drawing's frame; null for a space
  CharBox frame;     // in the pass's frame; null for a space
  double inkHeight;  // in the pass's frame; 0 for a space
  StemInk stem;      // its ink as a stem (JudgeStem); a ligature's and a space's kOther
  int height;        // what it adds to the string's height sum
  std::uint32_t character;  // the finder's index of its character; kNoCharacter for a space
};

constexpr std::uint32_t kNoCharacter = 0xFFFFFFFFu;

struct BuiltString {
  geoPoint corner;
  std::vector<StringChar> chars;
  double height = 0;
};

// A space standing before a glyph of the given height.
StringChar Space(int height) {
  return StringChar{' ', CharBox{0, 0, 0, 0}, CharBox{0, 0, 0, 0}, 0, StemInk::kOther, height,
                    kNoCharacter};
}

std::string TextOf(const std::vector<StringChar>& chars) {
  std::string text;
  for (const StringChar& c : chars) text += c.id;
  return text;
}

// How far below the base line a descender reaches at least, in small letters' heights.
constexpr double kDescent = 0.15;

bool HasId(const TextCharResult& r) { return r.id[0] != '\0'; }
double Height(const TextCharResult& r) { return r.maxY - r.minY; }

// The median of the values, 0 without any.
double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// The ink of a character judged line by line across its height (c and s the cosine and sine of
// the pass's turn, whose frame has its top at the smallest line).
StemInk JudgeStem(const TextChar& ch, double c, double s) {
  std::vector<long> lines;
  for (std::uint32_t k = 0; k < ch.runCount; ++k) {
    const TextRun& run = ch.runs[k];
    for (std::int32_t x = run.first; x <= run.last; ++x) {
      lines.push_back(std::lround(x * s + run.row * c));
    }
  }
  if (lines.empty()) return StemInk::kOther;
  const auto [low, high] = std::minmax_element(lines.begin(), lines.end());
  std::vector<double> width(std::size_t(*high - *low + 1), 0.0);
  for (long line : lines) width[std::size_t(line - *low)] += 1;
  const double usual = Median(width);
  bool blank = false, narrow = false, blankBelowTop = false;
  for (std::size_t k = 0; k < width.size(); ++k) {
    const bool upper = 10 * k < 4 * width.size();
    blank = blank || width[k] == 0;
    blankBelowTop = blankBelowTop || (width[k] == 0 && !upper);
    narrow = narrow || (upper && 2 * width[k] <= usual);
  }
  if (!blank) return narrow ? StemInk::kOther : StemInk::kPlain;
  if (blankBelowTop) return StemInk::kOther;
  // A mark wider than twice the stem is no dot: it is the serifed top of an l or I that a worn
  // ribbon cut off its stem.
  for (std::size_t k = 0; k < width.size() && width[k] > 0; ++k) {
    if (width[k] > 2 * usual) return StemInk::kOther;
  }
  return StemInk::kDotted;
}

bool Overlap(const TextCharResult& a, const TextCharResult& b) {
  return a.maxY > b.minY && b.maxY > a.minY;
}

// Boxes of the rotated pixels, shifted so that none is negative; the shifts are given back.
void RotateBoxes(TextItem* items, std::uint32_t count, float theta, double* shiftXOut,
                 double* shiftYOut) {
  const double c = std::cos(theta), s = std::sin(theta);
  double offX = 0, offY = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    TextCharResult& r = items[i].result;
    r.minX = r.minY = 1e300;
    r.maxX = r.maxY = -1e300;
    const TextChar& ch = *items[i].character;
    for (std::uint32_t k = 0; k < ch.runCount; ++k) {
      for (std::int32_t x : {ch.runs[k].first, ch.runs[k].last}) {
        const double y = ch.runs[k].row;
        const double rx = x * c - y * s, ry = x * s + y * c;
        r.minX = std::min(r.minX, rx);
        r.maxX = std::max(r.maxX, rx);
        r.minY = std::min(r.minY, ry);
        r.maxY = std::max(r.maxY, ry);
      }
    }
    offX = std::min(offX, r.minX);
    offY = std::min(offY, r.minY);
  }
  const double shiftX = offX < 0 ? double(int(1 - offX)) : 0;
  const double shiftY = offY < 0 ? double(int(1 - offY)) : 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    TextCharResult& r = items[i].result;
    r.minX += shiftX;
    r.maxX += shiftX;
    r.minY += shiftY;
    r.maxY += shiftY;
  }
  *shiftXOut = shiftX;
  *shiftYOut = shiftY;
}

}  // namespace

void textOrderLines(TextItem* items, std::uint32_t count) {
  for (std::uint32_t pass = 0; pass < count; ++pass) {
    bool swapped = false;
    for (std::uint32_t i = 0; i + 1 < count; ++i) {
      if (items[i].result.minY > items[i + 1].result.maxY) {
        std::swap(items[i], items[i + 1]);
        swapped = true;
      }
    }
    if (!swapped) return;
  }
}

// Boxes in bands of rows by their top, to find those that overlap a box vertically without a
// scan of all: an overlapping box starts above n's bottom and at most the tallest height above
// n's top. Tops are never negative (the pass shifts its boxes).
class BoxesByTop {
 public:
  BoxesByTop(double tallest, double lowest)
      : band_(std::max(tallest, 1.0)), bands_(std::size_t(lowest / band_) + 2) {}
  void Add(const TextCharResult& r) { bands_[Band(r.minY)].push_back(r); }
  void Clear() {
    for (auto& b : bands_) b.clear();
  }
  // Calls visit for every box that overlaps n vertically until it answers false; false then.
  template <typename Visit>
  bool EachOverlapping(const TextCharResult& n, Visit visit) const {
    const std::size_t first = Band(std::max(0.0, n.minY - band_));
    const std::size_t last = Band(n.maxY);
    for (std::size_t b = first; b <= last; ++b) {
      for (const TextCharResult& c : bands_[b]) {
        if (Overlap(c, n) && !visit(c)) return false;
      }
    }
    return true;
  }

 private:
  std::size_t Band(double y) const {
    return std::min(bands_.size() - 1, std::size_t(std::max(0.0, y) / band_));
  }
  double band_;
  std::vector<std::vector<TextCharResult>> bands_;
};

BoxesByTop BoxesFor(const TextItem* items, std::uint32_t count) {
  double tallest = 0, lowest = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    tallest = std::max(tallest, items[i].result.maxY - items[i].result.minY);
    lowest = std::max(lowest, items[i].result.maxY);
  }
  return BoxesByTop(tallest, lowest);
}

// Swapping neighbours never changes which characters stand before the pair being compared, only
// their order, so the characters seen in a pass just grow by each compared one.
void textOrderReading(TextItem* items, std::uint32_t count) {
  BoxesByTop seen = BoxesFor(items, count);
  for (std::uint32_t pass = 0; pass < count; ++pass) {
    bool swapped = false;
    seen.Clear();
    if (count > 0) seen.Add(items[0].result);
    for (std::uint32_t i = 0; i + 1 < count; ++i) {
      const TextCharResult n = items[i + 1].result;
      const bool rightOfN = !seen.EachOverlapping(
          n, [&](const TextCharResult& c) { return !(c.minX > n.minX && c.maxX > n.maxX); });
      if (rightOfN) {
        std::swap(items[i], items[i + 1]);
        swapped = true;
      }
      seen.Add(n);
    }
    if (!swapped) return;
  }
}

namespace {

// Whether a character read is a small or a capital letter of the Latin alphabet.
bool IsSmallLetter(char c) { return c >= 'a' && c <= 'z'; }
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// A plain bar reads as l or I, whose patterns only a serif tells apart: in a word it takes the
// case of the letters round it (the nearest other than a bar on either side, lowercase first),
// so that "Iittle" reads "little" and "DRlLL" reads "DRILL". A bar alone or among digits stays.
// Two bars or more that begin a word of small letters begin it with a capital ("Illinois": no
// word begins "ll"). A digit keeps what the classifier read, also between letters: part numbers,
// grid references and relay tags ("K1A") mix the two.
void ResolveBars(std::vector<StringChar>& chars) {
  const auto bar = [](char c) { return c == 'l' || c == 'I'; };
  const std::string original = TextOf(chars);
  for (std::size_t i = 0; i < original.size(); ++i) {
    if (!bar(original[i])) continue;
    bool lower = false, upper = false;
    for (std::size_t k = i; k-- > 0 && original[k] != ' ';) {
      if (bar(original[k])) continue;
      lower = lower || IsSmallLetter(original[k]);
      upper = upper || IsCapital(original[k]);
      break;
    }
    for (std::size_t k = i + 1; k < original.size() && original[k] != ' '; ++k) {
      if (bar(original[k])) continue;
      lower = lower || IsSmallLetter(original[k]);
      upper = upper || IsCapital(original[k]);
      break;
    }
    if (lower) {
      chars[i].id = 'l';
    } else if (upper) {
      chars[i].id = 'I';
    }
    const bool starts = i == 0 || original[i - 1] == ' ';
    if (lower && starts && i + 1 < original.size() && bar(original[i + 1])) chars[i].id = 'I';
  }
}

// A plain stem read as i or l takes the name its height gives it in the string: as tall as the
// ascenders and capitals it is an l, as tall as the small letters an i (the nearer of the two
// heights, as the case pairs are judged). Where the dot falls below the least character size,
// i and l are both a plain stem to the size-free patterns. An l or I with a dot above its stem
// is an i; an i whose dot was joined to it, and a ligature, keep their names. A j always reaches
// below the base line: one that ends on it (a stem's foot bent by a flipped pixel) is a stem too.
void ResolveStems(std::vector<StringChar>& chars) {
  std::vector<double> small, tall, bottoms;
  for (const StringChar& c : chars) {
    if (c.inkHeight <= 0) continue;
    if (std::strchr("acemnorsuvwxz", c.id) != nullptr) small.push_back(c.inkHeight);
    if (std::strchr("bdhkABDEFGHKLMNPRTY123456789", c.id) != nullptr) tall.push_back(c.inkHeight);
    if (std::strchr("acemnorsuvwxzbdhkABDEFGHKLMNPRTY", c.id) != nullptr) bottoms.push_back(c.frame.y2);
  }
  const double x = Median(small), high = Median(tall);
  const double base = Median(bottoms);
  for (StringChar& c : chars) {
    if ((c.id == 'l' || c.id == 'I') && c.stem == StemInk::kDotted) c.id = 'i';
    if (x <= 0 && high <= 0) continue;
    if (c.id == 'j' && bottoms.size() >= 2 && c.inkHeight > 0 &&
        c.frame.y2 < base + kDescent * std::max(x, 0.7 * high)) {
      c.id = c.stem == StemInk::kDotted ? 'i' : 'l';
      if (c.stem == StemInk::kOther) continue;
    }
    const bool stem = c.id == 'i' || c.id == 'l';
    if (!stem || c.stem != StemInk::kPlain || c.inkHeight <= 0) continue;
    const double h = c.inkHeight;
    const bool ascends = x > 0 && high > 0 ? std::abs(h - high) < std::abs(h - x)
                         : x > 0           ? h > 1.2 * x
                                           : h >= 0.85 * high;
    c.id = ascends ? 'l' : 'i';
  }
}

// A ring reads as o or as the degree sign, which the size-free patterns cannot tell apart: a
// ring of at least 0.6 of the string's median character height is an o, one of at most 0.45 a
// degree sign. Strings of fewer than three characters have no median to go by.
void ResolveRings(std::vector<StringChar>& chars) {
  std::vector<double> sorted;
  for (const StringChar& c : chars) {
    if (c.inkHeight > 0) sorted.push_back(c.inkHeight);
  }
  if (sorted.size() < 3) return;
  std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
  const double median = sorted[sorted.size() / 2];
  const char degree = '\xB0';
  for (StringChar& c : chars) {
    if (c.id == degree && c.inkHeight >= 0.6 * median) c.id = 'o';
    if (c.id == 'o' && c.inkHeight <= 0.45 * median) c.id = degree;
  }
}

// Letters whose two cases differ in size only (c C, o O, s S, ...) read as the case whose height
// they have in their string: nearer the height of its plain small letters (a e m n r) or nearer
// that of its plain capitals and digits. A string with neither keeps what the patterns said; with
// one only, a small letter reaches at most 1.2 times the small height, a capital at least 0.85
// times the capital height. A zero keeps its name between letters ("B0A" is a code, not a word).
void ResolveCase(std::vector<StringChar>& chars) {
  const std::string pairs = "cosuvwxz";
  const auto paired = [&](char c) {
    return pairs.find(char(std::tolower(static_cast<unsigned char>(c)))) != std::string::npos;
  };
  std::vector<double> small, capital;
  for (const StringChar& ch : chars) {
    const char c = ch.id;
    if (ch.inkHeight <= 0) continue;
    if (std::strchr("aemnr", c) != nullptr) small.push_back(ch.inkHeight);
    if (IsCapital(c) && !paired(c) && c != 'I' && c != 'J' && c != 'Q') {
      capital.push_back(ch.inkHeight);
    }
    if (c >= '1' && c <= '9') capital.push_back(ch.inkHeight);
  }
  const double x = Median(small), cap = Median(capital);
  for (StringChar& ch : chars) {
    const char c = ch.id;
    const double h = ch.inkHeight;
    if (!paired(c) || h <= 0 || (x <= 0 && cap <= 0)) continue;
    bool upper = IsCapital(c);
    if (x > 0 && cap > 0) {
      upper = std::abs(h - cap) < std::abs(h - x);
    } else if (x > 0) {
      upper = h > 1.2 * x;
    } else {
      upper = h >= 0.85 * cap;
    }
    ch.id = upper ? char(std::toupper(static_cast<unsigned char>(c)))
                  : char(std::tolower(static_cast<unsigned char>(c)));
  }
}

double Centre(const CharBox& b) { return (b.x1 + b.x2) / 2; }

// A mark far smaller than the string's letters both ways, standing on their base line, is a
// period whatever its blob matched ("1r2", "0r6"): the size-free patterns cannot tell a dot
// from a letter. Base line and height are the medians of the letters' and digits' boxes.
void ResolveDots(std::vector<StringChar>& chars) {
  std::vector<double> heights, bottoms;
  const auto glyph = [](const StringChar& c) {
    return (IsSmallLetter(c.id) || IsCapital(c.id) || (c.id >= '0' && c.id <= '9'));
  };
  for (const StringChar& c : chars) {
    if (!glyph(c)) continue;
    heights.push_back(c.frame.y2 - c.frame.y1);
    bottoms.push_back(c.frame.y2);
  }
  if (heights.size() < 3) return;
  const double height = Median(heights), base = Median(bottoms);
  if (height <= 0) return;
  for (StringChar& c : chars) {
    if (!glyph(c)) continue;
    const CharBox& f = c.frame;
    const bool small = f.y2 - f.y1 <= 0.3 * height && f.x2 - f.x1 <= 0.3 * height;
    if (small && std::fabs(f.y2 - base) <= 0.15 * height) c.id = '.';
  }
}

// In a monospaced face every character takes the same advance, so the ink gap beside a narrow
// letter or a period is wide although no space follows. The spaces of such a string are counted
// from the distance between character centres instead: one pitch apart, no space; two, one.
// A string counts as monospaced when it holds something besides digits (digits keep one advance
// in most faces; a sign, a period or a letter does not) and six characters or more, and four in five of its centre distances lie within 15 % of a
// whole number of pitches (the median distance inside words).
void RespaceMonospaced(BuiltString& b, int maxSpaces) {
  struct Glyph {
    std::size_t first, last;  // its characters in the text (an id may have several)
    double centre;
    bool spaced;  // a space stands before it
  };
  std::vector<Glyph> glyphs;
  bool notDigits = false, spaced = false;
  for (std::size_t i = 0; i < b.chars.size(); ++i) {
    const StringChar& c = b.chars[i];
    if (c.id == ' ') {
      spaced = true;
      continue;
    }
    notDigits = notDigits || c.id < '0' || c.id > '9';
    if (!glyphs.empty() && !spaced && Centre(c.frame) == glyphs.back().centre) {
      glyphs.back().last = i;
      continue;
    }
    glyphs.push_back(Glyph{i, i, Centre(c.frame), spaced});
    spaced = false;
  }
  // The pitch from the centre distances inside words (no space between), where there are
  // enough of them; else from all.
  std::vector<double> pitches, inside;
  for (std::size_t k = 1; k < glyphs.size(); ++k) {
    pitches.push_back(glyphs[k].centre - glyphs[k - 1].centre);
    if (!glyphs[k].spaced) inside.push_back(pitches.back());
  }
  std::vector<double> sorted = inside.size() >= 5 ? inside : pitches;
  if (!notDigits || sorted.size() < 5) return;
  std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
  const double pitch = sorted[sorted.size() / 2];
  if (pitch <= 0) return;
  // Every distance a whole number of pitches: four in five within 15 % of one.
  const auto even = std::count_if(pitches.begin(), pitches.end(), [&](double p) {
    const double cells = std::max(1.0, std::round(p / pitch));
    return std::fabs(p - cells * pitch) <= 0.15 * pitch;
  });
  if (5 * std::size_t(even) < 4 * pitches.size()) return;
  std::vector<StringChar> out;
  for (std::size_t k = 0; k < glyphs.size(); ++k) {
    if (k > 0) {
      const double apart = (glyphs[k].centre - glyphs[k - 1].centre) / pitch;
      const int spaces = std::clamp(int(apart - 0.3), 0, std::max(maxSpaces, 0));
      out.insert(out.end(), std::size_t(spaces), Space(b.chars[glyphs[k].first].height));
    }
    out.insert(out.end(), b.chars.begin() + std::ptrdiff_t(glyphs[k].first),
               b.chars.begin() + std::ptrdiff_t(glyphs[k].last + 1));
  }
  b.chars = std::move(out);
}

// Whether c continues the string: it is aligned with every earlier character of the pass that
// overlaps it, and overlaps at least one.
bool Aligned(const BoxesByTop& earlier, const TextCharResult& c, double alignment) {
  bool any = false;
  const bool allAligned = earlier.EachOverlapping(c, [&](const TextCharResult& j) {
    any = true;
    const double hj = Height(j), hc = Height(c);
    if (hj <= 0 || hc <= 0) return true;
    // Against the smaller height: a period, hyphen or degree sign shares only part of a
    // letter's height, yet stands in its line.
    const double overlap = std::min(j.maxY, c.maxY) - std::max(j.minY, c.minY);
    return overlap / std::min(hj, hc) >= alignment / 100;
  });
  return allAligned && any;
}

std::vector<BuiltString> Assemble(const TextItem* items, std::uint32_t count, int angle,
                                  const TextStringSettings& s, float theta, double offX,
                                  double offY) {
  std::vector<BuiltString> strings;
  BoxesByTop taken = BoxesFor(items, count);
  const TextCharResult* previous = nullptr;
  double lastRatio = -100, estimate = -100;
  int spaces = 0;
  long sizeSum = 0, sizeCount = 0;  // of the characters of the current string
  const double c = std::cos(theta), sn = std::sin(theta);
  auto back = [&](double x, double y) {
    x -= offX;
    y -= offY;
    return geoPoint{x * c + y * sn, y * c - x * sn};
  };
  for (std::uint32_t i = 0; i < count; ++i) {
    const TextCharResult& r = items[i].result;
    if (r.orientation != angle || !HasId(r)) continue;
    bool starts = previous == nullptr;
    double unit = s.spaceSize, m = 1;
    if (previous != nullptr) {
      const double gap = r.minX - previous->maxX;
      unit = estimate > 0 ? (2 * s.spaceSize + estimate) / 3 : s.spaceSize;
      // Gaps are measured against the string's character size: a narrow letter's own box says
      // nothing of the word spacing, and its size may be a dot's.
      m = std::max(double(sizeSum + r.size) / double(sizeCount + 1), 1.0);
      if (int(std::fabs(gap) / (m * unit)) > s.maxSpaces) {
        starts = true;
      } else {
        lastRatio = std::fabs(gap) / m;
        starts = !Aligned(taken, r, s.charAlignment);
      }
    }
    if (starts) {
      strings.push_back(BuiltString{r.corner, {}, 0});
      sizeSum = 0;
      sizeCount = 0;
    } else {
      spaces = int((r.minX - previous->maxX) / (m * unit));
      if (spaces < 0) spaces = 1;
      strings.back().chars.insert(strings.back().chars.end(), std::size_t(spaces), Space(r.height));
    }
    // Also after a character that starts a string: a gap measured for it (or earlier) still
    // teaches the unit of the next one.
    estimate = spaces == 0 ? lastRatio : -100;
    const geoPoint a = back(r.minX, r.minY), b = back(r.maxX, r.maxY);
    // Only a glyph read as one stem-like letter is judged by its ink (the stem rules ask of no
    // other): a ligature's f holds its i's dot.
    const bool stemLike =
        r.id[0] != '\0' && r.id[1] == '\0' && std::strchr("ilIj", r.id[0]) != nullptr;
    const StemInk stem = stemLike ? JudgeStem(*items[i].character, c, sn) : StemInk::kOther;
    for (int k = 0; k < 8 && r.id[k] != '\0'; ++k) {
      strings.back().chars.push_back(StringChar{r.id[k], CharBox{a.x, b.x, a.y, b.y},
                                                CharBox{r.minX, r.maxX, r.minY, r.maxY}, Height(r),
                                                stem, r.height, items[i].index});
    }
    sizeSum += r.size;
    ++sizeCount;
    previous = &r;
    taken.Add(r);
  }
  for (BuiltString& b : strings) {
    ResolveDots(b.chars);
    RespaceMonospaced(b, s.maxSpaces);
    long heightSum = 0;
    for (const StringChar& ch : b.chars) heightSum += ch.height;
    b.height = b.chars.empty() ? 0 : double(heightSum / long(b.chars.size()));
    ResolveStems(b.chars);
    ResolveBars(b.chars);
    ResolveRings(b.chars);
    ResolveCase(b.chars);
  }
  return strings;
}

// 0 when the verifier cancelled, else 1.
int AskWord(const BuiltString& s, std::size_t first, std::size_t last, std::string& word, int angle,
            const TextStringSettings& settings) {
  std::string best;
  const int similarity = wordBestMatch(word, best);
  const std::string candidate = similarity < settings.wordLowSim ? word : best;
  if (similarity > settings.wordHighSim || settings.verifyWord == nullptr) {
    word = candidate;
    return 1;
  }
  const std::size_t length = last - first + 1;
  const int size = length <= 10 ? int(s.height * 1.2) : int(s.height * double(length) / 9.0);
  const CharBox& a = s.chars[first].box;
  const CharBox& b = s.chars[last].box;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (std::size_t k = first; k <= last; ++k) {
    const CharBox& q = s.chars[k].box;
    x0 = std::min({x0, q.x1, q.x2});
    x1 = std::max({x1, q.x1, q.x2});
    y0 = std::min({y0, q.y1, q.y2});
    y1 = std::max({y1, q.y1, q.y2});
  }
  if (!textSetDrawFrame(int(a.x1 + b.x2) / 2, int(a.y1 + b.y2) / 2, size, int(x0 - 8), int(y0 - 8),
                        int(x1 + 8), int(y1 + 8))) {
    RastFail(19, "ERROR: Out of memory in Character Recognition");
    return 0;
  }
  char result[80] = {};
  std::strncpy(result, candidate.c_str(), sizeof result - 1);
  double orientation = angle;
  int train = wordTrainingName().empty() ? 0 : 1;
  const int answer =
      settings.verifyWord(word.c_str(), best.c_str(), candidate.c_str(), result, 80, &orientation,
                          similarity, textDrawContext, textDrawCharacter, &train);
  textClearDrawState();
  if (answer == 0) return 0;
  if (answer < 0) {
    word.clear();
    return 1;
  }
  result[79] = '\0';
  if (train != 0 && candidate.compare(0, 80, result) != 0) {
    wordAddTraining(result, wordTrainingName());
  }
  word = result;
  return 1;
}

// Checks the words of every string's text (texts[n] that of strings[n]); a cancel empties this
// text and all after it. dropped[n][i] is set for each character of strings[n] whose word was
// dropped.
void VerifyWords(const std::vector<BuiltString>& strings, std::vector<std::string>& texts,
                 int angle, const TextStringSettings& s, std::vector<std::vector<bool>>& dropped) {
  for (std::size_t n = 0; n < strings.size(); ++n) {
    const std::string& text = texts[n];
    if (text.size() < 2 && text != "?") continue;
    std::string rebuilt;
    std::size_t i = 0;
    while (i < text.size()) {
      if (text[i] == ' ') {
        rebuilt += ' ';
        ++i;
        continue;
      }
      const std::size_t end = std::min(text.find(' ', i), text.size());
      std::string word = text.substr(i, end - i);
      if (word.size() <= kLongestWord && AskWord(strings[n], i, end - 1, word, angle, s) == 0) {
        for (std::size_t k = n; k < texts.size(); ++k) texts[k].clear();
        return;
      }
      if (word.empty()) {
        std::fill(dropped[n].begin() + std::ptrdiff_t(i), dropped[n].begin() + std::ptrdiff_t(end),
                  true);
      }
      rebuilt += word;
      i = end;
    }
    texts[n] = rebuilt;
  }
}

}  // namespace

int textNormalisedAngle(int angle) {
  if (angle < 0) return angle + 360;
  if (angle > 360) return angle - 360;
  return angle;
}

void textFreeStrings(TextStrings* strings) {
  for (int i = 0; i < strings->count && strings->strings != nullptr; ++i) {
    TextFree(strings->strings[i]);
  }
  TextFree(strings->strings);
  TextFree(strings->heights);
  TextFree(strings->corners);
  *strings = TextStrings{};
}

namespace {

float PassTheta(int angle) { return float(angle / 360.0 * 6.283185307); }

}  // namespace

void textOrderPass(TextItem* items, std::uint32_t count, int angle) {
  double offX = 0, offY = 0;
  RotateBoxes(items, count, PassTheta(angle), &offX, &offY);
  textOrderLines(items, count);
  textOrderReading(items, count);
}

int textBuildStrings(TextItem* items, std::uint32_t count, int angle,
                     const TextStringSettings& settings, TextStrings* out,
                     std::vector<std::vector<std::uint32_t>>* read) {
  *out = TextStrings{};
  if (read != nullptr) read->clear();
  if (count == 0) return 1;
  const int passAngle = textNormalisedAngle(angle);
  const float theta = PassTheta(angle);
  double offX = 0, offY = 0;
  RotateBoxes(items, count, theta, &offX, &offY);
  textOrderLines(items, count);
  textOrderReading(items, count);
  const std::vector<BuiltString> strings =
      Assemble(items, count, passAngle, settings, theta, offX, offY);
  std::vector<std::string> texts;
  for (const BuiltString& b : strings) texts.push_back(TextOf(b.chars));
  std::vector<std::vector<bool>> dropped;
  for (const BuiltString& b : strings) dropped.emplace_back(b.chars.size(), false);
  if (settings.wordflag != 0) VerifyWords(strings, texts, passAngle, settings, dropped);
  if (read != nullptr) read->resize(strings.size());
  for (std::size_t n = 0; n < strings.size() && read != nullptr; ++n) {
    if (texts[n].empty()) continue;
    for (std::size_t i = 0; i < strings[n].chars.size(); ++i) {
      const std::uint32_t character = strings[n].chars[i].character;
      if (character != kNoCharacter && !dropped[n][i]) (*read)[n].push_back(character);
    }
  }
  if (strings.empty()) return 1;
  const std::size_t n = strings.size();
  out->strings = static_cast<char**>(TextAlloc(n, sizeof(char*)));
  out->heights = static_cast<double*>(TextAlloc(n, sizeof(double)));
  out->corners = static_cast<geoPoint*>(TextAlloc(n, sizeof(geoPoint)));
  bool ok = out->strings != nullptr && out->heights != nullptr && out->corners != nullptr;
  out->count = ok ? int(n) : 0;
  for (std::size_t i = 0; i < n && ok; ++i) {
    out->strings[i] = static_cast<char*>(TextAlloc(texts[i].size() + 1, 1));
    ok = out->strings[i] != nullptr;
    if (!ok) break;
    std::memcpy(out->strings[i], texts[i].c_str(), texts[i].size() + 1);
    out->heights[i] = strings[i].height;
    out->corners[i] = strings[i].corner;
  }
  if (!ok) {
    RastFail(19, "ERROR: Memory allocation error\n");
    textFreeStrings(out);
    return 0;
  }
  return 1;
}
