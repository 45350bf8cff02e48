#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "raster/picture/rast_error.h"
#include "raster/picture/pixel_access.h"
#include "raster/textrec/icr_classifier.h"
#include "raster/textrec/icr_font_sets.h"
#include "raster/textrec/text_characters.h"
#include "raster/textrec/text_convert.h"
#include "raster/textrec/ragged_edges.h"
#include "raster/textrec/text_pieces.h"
#include "raster/textrec/textrec_memory.h"
#include "tests/textrec/glyph_raster.h"
#include "tests/textrec/icr_trainer.h"

namespace textrec_recognition_test {

namespace {

// Upright glyphs none of which is a quarter or half turn of another.
const std::string kAlphabet = "ABEFGKLPRTY347";

// A training set of the font's glyphs, one pattern per character, marked for training.
class Trained {
 public:
  Trained(const std::string& font, int pixels) { Build(font, pixels, 0, 0); }
  // Adds the glyphs turned clockwise by quarter turns, trained at the given orientation.
  void Add(const std::string& font, int pixels, int turns, int orient) {
    Build(font, pixels, turns, orient);
  }
  void Build(const std::string& font, int pixels, int turns, int orient) {
    Drawing d = TurnClockwise(RenderText(font, pixels, kAlphabet, 6), turns);
    TPicture* p = ToPicture(d);
    TextChar* list = nullptr;
    textFindCharacters(p, &list);
    FreeTPicture(p);
    if (set_ == nullptr) {
      set_ = static_cast<IcrFontSet*>(TextAlloc(1, sizeof(IcrFontSet)));
      set_->fileID = 1000;
    }
    std::size_t i = 0;
    for (TextChar* c = list; c != nullptr; c = c->next, ++i) {
      IcrPattern* pattern;
      TextBox box;
      std::int32_t cx, cy;
      ASSERT_EQ(icrExtractPattern(*c, 0, 1000, &pattern, &box, &cx, &cy), 1);
      // Characters are found in the order of their first pixel; their boxes name them.
      const GlyphBox* named = nullptr;
      for (const GlyphBox& b : d.boxes) {
        if (b.xmin == box.xmin && b.ymin == box.ymin) named = &b;
      }
      ASSERT_NE(named, nullptr);
      std::memset(pattern->id, 0, 8);
      pattern->id[0] = named->ch;
      pattern->orient = std::int16_t(orient);
      pattern->size = pattern->gsize;
      pattern->next = set_->patterns;
      set_->patterns = pattern;
    }
    textFreeCharacters(list);
  }
  ~Trained() {
    while (set_->patterns != nullptr) {
      IcrPattern* next = set_->patterns->next;
      TextFree(set_->patterns);
      set_->patterns = next;
    }
    TextFree(set_);
  }
  const IcrFontSet* set() const { return set_; }

 private:
  IcrFontSet* set_ = nullptr;
};

// A glyph turned clockwise by a quarter turn stands at 270 degrees.
const std::int16_t kAngleOfTurns[] = {0, 270, 180, 90};

IcrPattern* PatternOf(const Drawing& d) {
  TPicture* p = ToPicture(d);
  TextChar* list = nullptr;
  textFindCharacters(p, &list);
  FreeTPicture(p);
  IcrPattern* pattern = nullptr;
  TextBox box;
  std::int32_t cx, cy;
  if (list != nullptr) icrExtractPattern(*list, 0, 1000, &pattern, &box, &cx, &cy);
  textFreeCharacters(list);
  return pattern;
}

TEST(IcrClassifier, IdenticalPatternScoresFullConfidence) {
  const std::string font = FontPath("DejaVu Sans");
  if (font.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  const std::int16_t angles[] = {0};
  ASSERT_EQ(icrInit(angles, 1), 1);
  IcrPattern* p = PatternOf(RenderText(font, 40, "R"));
  ASSERT_NE(p, nullptr);
  IcrPattern copy = *p;
  std::memcpy(copy.id, "R\0\0\0\0\0\0\0", 8);
  copy.size = 7;
  copy.next = nullptr;
  IcrFontSet set{&copy, 0, 1, nullptr};
  const IcrResult r = icrClassify(&set, *p, icrOrientations());
  EXPECT_EQ(r.confidence, 100);
  EXPECT_STREQ(std::string(r.id, strnlen(r.id, 8)).c_str(), "R");
  EXPECT_EQ(r.size, 7);

  // Of two equal patterns the one met first wins; a pattern trained at 90 degrees is compared
  // only in the 90-degree pass and without rotation.
  IcrPattern second = copy;
  std::memcpy(second.id, "S", 2);
  copy.next = &second;
  EXPECT_EQ(icrClassify(&set, *p, icrOrientations()).id[0], 'R');
  copy.orient = 90;
  EXPECT_EQ(icrClassify(&set, *p, icrOrientations()).id[0], 'S');
  const std::int16_t both[] = {0, 90};
  ASSERT_EQ(icrInit(both, 2), 1);
  second.orient = 180;
  const IcrResult turned = icrClassify(&set, *p, icrOrientations());
  EXPECT_EQ(turned.id[0], 'R');
  EXPECT_EQ(turned.orientation, 90);
  EXPECT_EQ(turned.confidence, 100);
  TextFree(p);
}

TEST(IcrClassifier, ExtractionHonoursTheSizeRange) {
  const TextRun runs[] = {{0, 0, 9}, {5, 3, 3}};
  TextChar* c = textMakeCharacter(runs, 2);
  IcrPattern* p = nullptr;
  TextBox box;
  std::int32_t cx, cy;
  EXPECT_EQ(icrExtractPattern(*c, 0, 9, &p, &box, &cx, &cy), 1);
  TextFree(p);
  EXPECT_EQ(icrExtractPattern(*c, 0, 8, &p, &box, &cx, &cy), -1);
  EXPECT_EQ(icrExtractPattern(*c, 10, 20, &p, &box, &cx, &cy), -1);
  textFreeCharacters(c);
}

TEST(IcrClassifier, GlyphsTrainedAtTheirOrientationAreRecognisedAtEveryQuarterTurn) {
  const std::string font = FontPath("DejaVu Sans");
  if (font.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  Trained trained(font, 42);
  for (int turns = 1; turns < 4; ++turns) trained.Add(font, 42, turns, kAngleOfTurns[turns]);
  const std::int16_t angles[] = {0, 90, 180, 270};
  ASSERT_EQ(icrInit(angles, 4), 1);
  for (int turns = 0; turns < 4; ++turns) {
    for (char ch : kAlphabet) {
      IcrPattern* p = PatternOf(TurnClockwise(RenderText(font, 42, std::string(1, ch)), turns));
      ASSERT_NE(p, nullptr);
      const IcrResult r = icrClassify(trained.set(), *p, icrOrientations());
      EXPECT_EQ(r.id[0], ch) << "quarter turns " << turns;
      EXPECT_EQ(r.orientation, kAngleOfTurns[turns]) << ch;
      EXPECT_EQ(r.confidence, 100) << ch;
      TextFree(p);
    }
  }
}

TEST(IcrClassifier, UprightGlyphsAreRecognisedTurnedThroughTheOrientationMapping) {
  const std::string font = FontPath("DejaVu Sans");
  if (font.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  Trained trained(font, 42);
  // Only the turned orientation is configured: every glyph must meet its own upright pattern.
  for (int turns : {1, 2, 3}) {
    const std::int16_t angles[] = {kAngleOfTurns[turns]};
    ASSERT_EQ(icrInit(angles, 1), 1);
    int right = 0;
    for (char ch : kAlphabet) {
      IcrPattern* p = PatternOf(TurnClockwise(RenderText(font, 42, std::string(1, ch)), turns));
      ASSERT_NE(p, nullptr);
      const IcrResult r = icrClassify(trained.set(), *p, icrOrientations());
      right += r.id[0] == ch && r.orientation == kAngleOfTurns[turns] ? 1 : 0;
      TextFree(p);
    }
    // Glyphs a few pixels from symmetric lose a cell to the integer centre when turned: all but
    // one meet their own pattern (before the mapping turned about cell 10, half did).
    EXPECT_GE(right, int(kAlphabet.size()) - 1) << "quarter turns " << turns;
  }
}

// A glyph read at another size than it was trained at matches its own pattern best over all its
// cells, though a few sampled cells may agree less with it than with a pattern met earlier: every
// pattern is weighed by all its cells.
TEST(IcrClassifier, GlyphsReadAtOtherSizesMeetTheirOwnPatterns) {
  const std::string font = FontPath("DejaVu Sans");
  if (font.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  Trained trained(font, 55);
  const std::int16_t angles[] = {0};
  ASSERT_EQ(icrInit(angles, 1), 1);
  for (int pixels : {36, 44, 64, 80}) {
    std::string read;
    for (char ch : kAlphabet) {
      IcrPattern* p = PatternOf(RenderText(font, pixels, std::string(1, ch)));
      ASSERT_NE(p, nullptr);
      read += icrClassify(trained.set(), *p, icrOrientations()).id[0];
      TextFree(p);
    }
    EXPECT_EQ(read, kAlphabet) << pixels << " pixels";
  }
}

struct Received {
  int calls = 0;
  std::vector<int> firstFlags;
  std::vector<int> orientations;
  std::vector<std::vector<std::string>> strings;
  std::vector<std::vector<double>> heights;
  std::vector<std::vector<geoPoint>> corners;
};
Received received;

void Collect(int count, char** strings, double* heights, geoPoint* corners, int orientation,
             int first) {
  ++received.calls;
  received.firstFlags.push_back(first);
  received.orientations.push_back(orientation);
  received.strings.emplace_back();
  received.heights.emplace_back();
  received.corners.emplace_back();
  for (int i = 0; i < count; ++i) {
    received.strings.back().push_back(strings[i]);
    received.heights.back().push_back(heights[i]);
    received.corners.back().push_back(corners[i]);
  }
}

reditTextConvert Settings() {
  reditTextConvert r{};
  r.char_alignment = 30;
  r.spacesize = 0.5;
  r.recogthresh = 0;
  r.callback = reinterpret_cast<ReditTextCallback>(Collect);
  r.maxSpaces = 3;
  r.minCharSize = 3;
  r.maxCharSize = 200;
  return r;
}

int cancelAfter = 0;
int CancellingVerifier(int, char*, int, double*, double*, int, TextCanvasDraw, TextCanvasDraw,
                       int*) {
  return --cancelAfter > 0 ? 1 : 0;
}

class ConvertText : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = FontPath("DejaVu Sans");
    if (font_.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    received = Received{};
    rastClearLastError();
  }
  std::string font_;
};

TEST_F(ConvertText, StringsHeightsAndCornersPerOrientation) {
  const std::string path = ::testing::TempDir() + "convert_text.icr";
  ASSERT_TRUE(TrainIcrFontFile(font_, {40}, kAlphabet, true, path));
  int id = 0, chars = 0, detail = 0;
  ASSERT_EQ(icrOpen(path.c_str(), &id, &chars, &detail), 0);
  EXPECT_EQ(chars, 4 * int(kAlphabet.size()));
  const std::int16_t angles[] = {0, 90, 180, 270};
  ASSERT_EQ(icrInit(angles, 4), 1);
  for (int turns : {0, 1, 2, 3}) {
    received = Received{};
    Drawing d = TurnClockwise(RenderText(font_, 40, "GRAFT"), turns);
    TPicture* p = ToPicture(d);
    reditTextConvert r = Settings();
    ASSERT_EQ(textConvert(p, &r), 1);
    FreeTPicture(p);
    ASSERT_EQ(received.calls, 4);
    EXPECT_EQ(received.firstFlags, (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(received.orientations, (std::vector<int>{0, 90, 180, 270}));
    // One pass holds the line, the others are called without strings.
    int withText = -1;
    for (int pass = 0; pass < 4; ++pass) {
      if (received.strings[std::size_t(pass)].empty()) continue;
      EXPECT_EQ(withText, -1) << "turns " << turns;
      withText = pass;
    }
    ASSERT_NE(withText, -1) << "turns " << turns;
    const std::size_t w = std::size_t(withText);
    ASSERT_EQ(received.strings[w].size(), 1u) << "turns " << turns;
    EXPECT_EQ(received.strings[w][0], "GRAFT") << "turns " << turns;
    // The corner is where the first character's upright bottom-left lies; the height is the
    // upright height of the characters, within a pixel.
    const GlyphBox& g = d.boxes[0];
    const geoPoint c = received.corners[w][0];
    const geoPoint expected[] = {{double(g.xmin), double(g.ymax)},
                                 {double(g.xmin), double(g.ymin)},
                                 {double(g.xmax), double(g.ymin)},
                                 {double(g.xmax), double(g.ymax)}};
    EXPECT_NEAR(c.x, expected[turns].x, 1.0) << "turns " << turns;
    EXPECT_NEAR(c.y, expected[turns].y, 1.0) << "turns " << turns;
    const double upright = turns % 2 == 0 ? g.ymax - g.ymin : g.xmax - g.xmin;
    EXPECT_NEAR(received.heights[w][0], upright, 2.0) << "turns " << turns;
  }
  icrClose(&id);
}

TEST_F(ConvertText, EmptySelectionAndVerifierCancelAnswerZero) {
  TPicture* blank = AllocTPicture(64, 64);
  reditTextConvert r = Settings();
  EXPECT_EQ(textConvert(blank, &r), 0);
  EXPECT_EQ(received.calls, 0);
  FreeTPicture(blank);
  const std::int16_t angles[] = {0};
  ASSERT_EQ(icrInit(angles, 1), 1);
  TPicture* p = ToPicture(RenderText(font_, 30, "AB"));
  r.ptrVerifyFunction = reinterpret_cast<ReditTextCallback>(CancellingVerifier);
  r.recogthresh = 100;
  cancelAfter = 1;
  EXPECT_EQ(textConvert(p, &r), 0);
  EXPECT_EQ(received.calls, 0);
  EXPECT_EQ(rastGetLastError(), 0);
  FreeTPicture(p);
}

TEST_F(ConvertText, OutOfMemoryIsReported) {
  const std::int16_t angles[] = {0};
  ASSERT_EQ(icrInit(angles, 1), 1);
  TPicture* p = ToPicture(RenderText(font_, 30, "AB"));
  reditTextConvert r = Settings();
  textrecFailAllocationAfter(0);
  EXPECT_EQ(textConvert(p, &r), 0);
  textrecFailAllocationAfter(-1);
  EXPECT_EQ(rastGetLastError(), 19);
  FreeTPicture(p);
}

}  // namespace

namespace {

std::string verifiedIds;
int RecordingVerifier(int, char* id, int, double*, double*, int, TextCanvasDraw, TextCanvasDraw,
                      int*) {
  verifiedIds += id[0];
  return 1;
}

}  // namespace

// A line trained upright reads the same turned by every quarter turn, with only that
// orientation configured and with all four; the pass that carries it names the turn, and the
// verifier is asked along the line whatever the turn.
TEST_F(ConvertText, LineTrainedUprightReadsTurnedAndIsVerifiedAlongTheLine) {
  const std::string path = ::testing::TempDir() + "convert_upright.icr";
  ASSERT_TRUE(TrainIcrFontFile(font_, {40}, kAlphabet, false, path));
  int id = 0, chars = 0, detail = 0;
  ASSERT_EQ(icrOpen(path.c_str(), &id, &chars, &detail), 0);
  for (int turns : {0, 1, 2, 3}) {
    const std::int16_t angle = kAngleOfTurns[turns];
    for (const bool all : {false, true}) {
      const std::int16_t four[] = {0, 90, 180, 270};
      ASSERT_EQ(all ? icrInit(four, 4) : icrInit(&angle, 1), 1);
      received = Received{};
      verifiedIds.clear();
      TPicture* p = ToPicture(TurnClockwise(RenderText(font_, 40, "GRAFT 743"), turns));
      reditTextConvert r = Settings();
      r.ptrVerifyFunction = reinterpret_cast<ReditTextCallback>(RecordingVerifier);
      r.recogthresh = 100;
      ASSERT_EQ(textConvert(p, &r), 1);
      FreeTPicture(p);
      EXPECT_EQ(verifiedIds, "GRAFT743") << "turns " << turns << (all ? ", four" : "");
      std::vector<std::string> read;
      for (std::size_t pass = 0; pass < received.strings.size(); ++pass) {
        for (const std::string& text : received.strings[pass]) {
          read.push_back(text);
          EXPECT_EQ(received.orientations[pass], angle) << "turns " << turns;
        }
      }
      EXPECT_EQ(read, (std::vector<std::string>{"GRAFT 743"}))
          << "turns " << turns << (all ? ", four" : "");
    }
  }
  icrClose(&id);
}

namespace recognition_test {

struct PiecesCase {
  std::string text;
  int characters;
};

// Each text, upright and turned, with a speck: its pieces joined count as the characters given
// (specks aside), and no pixel is lost.
void ExpectJoinedPieces(const std::string& font, const std::vector<PiecesCase>& cases) {
  for (const PiecesCase& c : cases) {
    for (int turns : {0, 1, 2, 3}) {
      Drawing d = TurnClockwise(RenderText(font, 40, c.text), turns);
      d.at(1, 1) = 1;  // a speck
      TPicture* p = ToPicture(d);
      TextChar* list = nullptr;
      ASSERT_EQ(textFindCharacters(p, &list), 1);
      FreeTPicture(p);
      ASSERT_EQ(textJoinPieces(&list, 3, 200), 1);
      int count = 0, pixels = 0;
      for (TextChar* ch = list; ch != nullptr; ch = ch->next) {
        const TextBox b = textCharacterBox(*ch);
        if (std::max(b.xmax - b.xmin, b.ymax - b.ymin) >= 3) ++count;
        pixels += int(ch->pixelCount);
      }
      int black = 0;
      for (unsigned char cell : d.cells) black += cell;
      EXPECT_EQ(count, c.characters) << c.text << " turns " << turns;
      EXPECT_EQ(pixels, black) << c.text << " turns " << turns;
      textFreeCharacters(list);
    }
  }
}

}  // namespace recognition_test

// Characters of several pieces become one character, upright and turned (the rings of % too,
// which lie over the box of its stroke); letters beside each other, thin ones too, a period
// beside %, and specks below the size range stay apart.
TEST(TextPieces, DotsAndBarsJoinTheirCharacter) {
  const std::string font = FontPath("DejaVu Sans");
  if (font.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  using recognition_test::ExpectJoinedPieces;
  ExpectJoinedPieces(font, {{"Hi", 2},
                            {"Hj", 2},
                            {"Ha:", 3},
                            {"Ha;", 3},
                            {"Ha=", 3},
                            {"ij:;=", 5},
                            {"Hi\xB1", 3},
                            {"Hill lit", 7},
                            {"a:b i=j", 6},
                            {"(50%)", 5},
                            {"a%.b", 4}});
  // The dot inside a dotted zero; the short stroke of a monospaced %; a j, dot to tail, taller
  // than twice the small letters round it.
  const std::string mono = FontPath("DejaVu Sans Mono");
  if (mono.empty()) GTEST_SKIP() << "DejaVu Sans Mono is not installed";
  ExpectJoinedPieces(mono, {{"0.0", 3}, {"a0:", 3}, {"(50%)", 5}, {"nun jar", 6}});
}

namespace {

std::vector<int> Pixels(TPicture* p) {
  std::vector<int> cells;
  for (std::uint32_t y = 0; y < p->rows; ++y) {
    for (std::uint32_t x = 0; x < p->columns; ++x) {
      const double point[2] = {double(x), double(y)};
      cells.push_back(GetPixelAtTPicture(p, point));
    }
  }
  return cells;
}

// The pieces whose larger box side reaches a third of the pixel size (letters, not specks); finding
// them clears the picture.
int LetterPieces(TPicture* p, int pixelSize) {
  TextChar* list = nullptr;
  EXPECT_EQ(textFindCharacters(p, &list), 1);
  int count = 0;
  for (TextChar* c = list; c != nullptr; c = c->next) {
    const TextBox b = textCharacterBox(*c);
    if (3 * std::max(b.xmax - b.xmin, b.ymax - b.ymin) >= pixelSize) ++count;
  }
  textFreeCharacters(list);
  return count;
}

}  // namespace

TEST(RaggedEdges, FlippedEdgesAreMendedAndCleanEdgesKept) {
  const std::string font = FontPath("DejaVu Sans");
  if (font.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  const std::string text = "Hamburg wm";  // nine letters of one piece each
  std::mt19937 random(54);
  for (int size : {12, 24, 40}) {
    for (int turns : {0, 1}) {
      const Drawing clean = TurnClockwise(RenderText(font, size, text), turns);
      TPicture* p = ToPicture(clean);
      const std::vector<int> before = Pixels(p);
      ASSERT_EQ(textSmoothRaggedEdges(p), 1);
      EXPECT_EQ(Pixels(p), before) << "clean edges changed at " << size << " px";
      FreeTPicture(p);
      if (size < 24) continue;
      const Drawing roughened = RaggedEdges(clean, random);
      p = ToPicture(roughened);
      const int ragged = LetterPieces(p, size);
      FreeTPicture(p);
      p = ToPicture(roughened);
      ASSERT_EQ(textSmoothRaggedEdges(p), 1);
      // Flipping breaks strokes and bridges letters; mended, every letter is one piece again but
      // for a stem cut off where it meets an arch (as in m), which cannot be told from a letter
      // standing one pixel beside it: at most one such here, and no two letters joined.
      const int mended = LetterPieces(p, size);
      EXPECT_GE(mended, 9) << size << " px, " << turns << " turns";
      EXPECT_LE(mended, 10) << size << " px, " << turns << " turns (" << ragged << " pieces before)";
      FreeTPicture(p);
    }
  }
}

namespace recognition_test {

// A white drawing of the given size.
Drawing WhiteDrawing(int width, int height) {
  Drawing d;
  d.width = width;
  d.height = height;
  d.cells.assign(std::size_t(width * height), 0);
  return d;
}

// Black bars of three columns, rows top to bottom, with a notch cut into both sides of every
// fourth row (ragged enough for the smoothing to act); cutRow, when given, is a white row
// across the bar.
void RaggedBar(Drawing& d, int left, int top, int bottom, int cutRow = -1) {
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x < left + 3; ++x) d.at(x, y) = y == cutRow ? 0 : 1;
    if ((y - top) % 4 == 2 && y != cutRow) d.at(left, y) = d.at(left + 2, y) = 0;
  }
}

}  // namespace recognition_test

// Two letters one pixel apart: the pixels of the gap have black on both sides, as a cut stroke
// has, yet filling them would make one character of two. A bar cut by one pixel row is mended.
TEST(RaggedEdges, LettersOnePixelApartStayApartAndCutStrokesAreMended) {
  using namespace recognition_test;
  Drawing d = WhiteDrawing(40, 30);
  RaggedBar(d, 5, 4, 24);
  RaggedBar(d, 9, 4, 24);  // column 8 between the two is the gap
  RaggedBar(d, 20, 4, 24, 8);
  TPicture* p = ToPicture(d);
  EXPECT_EQ(LetterPieces(p, 9), 4) << "the fixture: two bars, one cut in two";
  FreeTPicture(p);
  p = ToPicture(d);
  bool smoothed = false;
  ASSERT_EQ(textSmoothRaggedEdges(p, &smoothed), 1);
  EXPECT_TRUE(smoothed);
  EXPECT_EQ(LetterPieces(p, 9), 3);
  FreeTPicture(p);
}

// A pixel flipped black in the one-pixel gap between two letters joins them, and the smoothing's
// fills above and below it would close the gap: it is cleared and kept as a bridge. A hairline
// crossbar joins its stems by more than a pixel or two and stays, and so does the one pixel by
// which an arch leaves its stem: the arch beside it is no edge along the column.
TEST(RaggedEdges, APixelFlippedIntoTheGapBetweenLettersIsCleared) {
  using namespace recognition_test;
  Drawing d = WhiteDrawing(60, 30);
  RaggedBar(d, 5, 4, 24);
  RaggedBar(d, 9, 4, 24);
  d.at(8, 13) = 1;  // in the gap, column 8
  RaggedBar(d, 25, 4, 24);
  RaggedBar(d, 33, 4, 24);
  for (int x = 28; x <= 32; ++x) d.at(x, 13) = 1;  // an H's crossbar one pixel thick
  // An n whose arch leaves its stem through one pixel, white above and below it.
  RaggedBar(d, 40, 4, 24);
  d.at(43, 5) = 1;
  for (int x = 44; x <= 48; ++x) d.at(x, 5) = d.at(x, 6) = 1;
  RaggedBar(d, 49, 5, 24);
  TPicture* p = ToPicture(d);
  EXPECT_EQ(LetterPieces(p, 9), 3) << "the fixture: two bars joined, an H and an n";
  FreeTPicture(p);
  p = ToPicture(d);
  bool smoothed = false;
  std::vector<TextBridge> bridges;
  ASSERT_EQ(textSmoothRaggedEdges(p, &smoothed, &bridges), 1);
  EXPECT_TRUE(smoothed);
  EXPECT_EQ(LetterPieces(p, 9), 4);
  EXPECT_TRUE(std::any_of(bridges.begin(), bridges.end(),
                          [](const TextBridge& b) { return b.x == 8 && b.y == 13; }));
  EXPECT_TRUE(std::none_of(bridges.begin(), bridges.end(),
                           [](const TextBridge& b) { return b.x >= 28 && b.x <= 32; }));
  FreeTPicture(p);
}

namespace recognition_test {

// The pieces of the drawing joined (as on a clean picture), for each glyph: how many pieces
// of the size range have most of their ink in its box. One for every glyph when each character
// is whole.
std::vector<int> JoinedGlyphPieces(const Drawing& d) {
  TPicture* p = ToPicture(d);
  TextChar* list = nullptr;
  const bool found = textFindCharacters(p, &list) == 1 && textJoinPieces(&list, 2, 200) == 1;
  FreeTPicture(p);
  if (!found) return {};
  std::vector<int> perGlyph(d.boxes.size(), 0);
  for (TextChar* c = list; c != nullptr; c = c->next) {
    const TextBox box = textCharacterBox(*c);
    if (std::max(box.xmax - box.xmin, box.ymax - box.ymin) < 2) continue;  // below the least size
    std::vector<int> inside(d.boxes.size(), 0);
    for (std::uint32_t k = 0; k < c->runCount; ++k) {
      const TextRun& r = c->runs[k];
      for (std::size_t g = 0; g < d.boxes.size(); ++g) {
        const GlyphBox& b = d.boxes[g];
        if (r.row < b.ymin || r.row > b.ymax) continue;
        inside[g] += std::max(0, std::min(r.last, b.xmax) - std::max(r.first, b.xmin) + 1);
      }
    }
    ++perGlyph[std::size_t(std::max_element(inside.begin(), inside.end()) - inside.begin())];
  }
  textFreeCharacters(list);
  return perGlyph;
}

}  // namespace recognition_test

// A typewritten line whose strokes a worn ribbon cut with white gaps of 1-3 px: the pieces of
// each character join into one, found by the line's character pitch, and no two characters
// join; a line of a proportional face keeps its narrow letters apart though they lie close.
TEST(TextPieces, BrokenMonospacedCharactersJoinInTheirCells) {
  using recognition_test::JoinedGlyphPieces;
  for (const char* family : {"DejaVu Sans Mono", "Nimbus Mono PS"}) {
    const std::string font = FontPath(family);
    if (font.empty()) continue;
    std::mt19937 ribbon(62);
    const Drawing broken = BrokenStrokes(RenderText(font, 42, "Hatch north elevation 12"), ribbon);
    EXPECT_EQ(JoinedGlyphPieces(broken), std::vector<int>(broken.boxes.size(), 1)) << family;
  }
  const std::string sans = FontPath("DejaVu Sans");
  if (sans.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  const Drawing narrow = RenderText(sans, 42, "illicit filling little lift tilt");
  EXPECT_EQ(JoinedGlyphPieces(narrow), std::vector<int>(narrow.boxes.size(), 1));
}

// Typewritten lines at 10 pt and 300 dpi, rich in letters a face sets off the middle of their
// cells (DejaVu Sans Mono's r, i and l): the cells are placed in the middle of the room the
// characters leave, and the pieces of every broken character still join, whatever the ribbon cut.
TEST(TextPieces, BrokenCharactersSetOffTheMiddleOfTheirCellsJoin) {
  using recognition_test::JoinedGlyphPieces;
  struct Case {
    const char* family;
    const char* text;
    unsigned ribbon;
  };
  const Case cases[] = {{"DejaVu Sans Mono", "Vertical north Pipe contour", 1},
                        {"DejaVu Sans Mono", "filling road Ulterior revision", 2},
                        {"DejaVu Sans Mono", "concrete Joint boundary quick", 3},
                        {"Nimbus Mono PS", "FIT inlet Ulterior pressure", 5}};
  int read = 0;
  for (const Case& c : cases) {
    const std::string font = FontPath(c.family);
    if (font.empty()) continue;
    ++read;
    std::mt19937 ribbon(c.ribbon);
    const Drawing broken = BrokenStrokes(RenderText(font, 41, c.text), ribbon);
    EXPECT_EQ(JoinedGlyphPieces(broken), std::vector<int>(broken.boxes.size(), 1)) << c.family << ": " << c.text;
  }
  if (read == 0) GTEST_SKIP() << "neither DejaVu Sans Mono nor Nimbus Mono PS is installed";
}

// A proportional line rich in narrow letters leaves a pitch about two letters wide whose cells
// each hold a pair of letters side by side, centred as they fill it (upside down too, as a pass
// turned by 180 degrees reads it), its letters as far apart within a cell as across the cells:
// it is no monospaced line, and its letters are not joined in pairs. The same text typed in a monospaced face, broken by the ribbon, still joins in cells.
TEST(TextPieces, PairsOfProportionalLettersAreNoCharacterCells) {
  using recognition_test::JoinedGlyphPieces;
  struct Case {
    const char* family;
    int pixels;
    const char* text;
    int turns;
  };
  const Case cases[] = {{"DejaVu Sans", 22, "contour main tilt Pipe", 2},
                        {"DejaVu Sans", 44, "DRILL filling jig inlet", 2},
                        {"Liberation Sans", 44, "DRILL filling jig inlet", 0},
                        {"DejaVu Sans", 55, "R3.6 FILLING", 0},
                        {"DejaVu Sans", 55, "R3.6 FILLING", 2},
                        {"Liberation Sans", 67, "DRILL filling jig inlet", 2}};
  int read = 0;
  for (const Case& c : cases) {
    const std::string font = FontPath(c.family);
    if (font.empty()) continue;
    ++read;
    const Drawing d = TurnClockwise(RenderText(font, c.pixels, c.text), c.turns);
    EXPECT_EQ(JoinedGlyphPieces(d), std::vector<int>(d.boxes.size(), 1)) << c.family << " " << c.pixels;
  }
  const std::string mono = FontPath("DejaVu Sans Mono");
  if (read == 0 || mono.empty()) GTEST_SKIP() << "DejaVu Sans, Liberation Sans or DejaVu Sans Mono is not installed";
  std::mt19937 ribbon(63);
  for (int pixels : {44, 67}) {
    const Drawing broken = BrokenStrokes(RenderText(mono, pixels, "DRILL filling jig inlet"), ribbon);
    EXPECT_EQ(JoinedGlyphPieces(broken), std::vector<int>(broken.boxes.size(), 1)) << pixels;
  }
}

// On a ragged picture a bit cut off a letter, lying within the letter's box or a cut's width
// beyond it, joins the letter; a letter beside it does not. Clean pictures keep them apart.
TEST(TextPieces, BitsCutOffByRaggedEdgesJoinTheirLetter) {
  std::vector<TextRun> letter, bit, beside;
  for (int y = 0; y < 20; ++y) letter.push_back({y, 0, 2});
  for (int y = 17; y < 20; ++y) letter.push_back({y, 3, 12});  // an L, the foot's tip cut off
  for (int y = 17; y < 20; ++y) bit.push_back({y, 14, 14});
  for (int y = 0; y < 20; ++y) beside.push_back({y, 18, 20});
  for (bool ragged : {false, true}) {
    TextChar* list = textMakeCharacter(letter.data(), std::uint32_t(letter.size()));
    list->next = textMakeCharacter(bit.data(), std::uint32_t(bit.size()));
    list->next->next = textMakeCharacter(beside.data(), std::uint32_t(beside.size()));
    ASSERT_EQ(textJoinPieces(&list, 2, 100, ragged), 1);
    std::vector<int> pixels;
    for (TextChar* c = list; c != nullptr; c = c->next) pixels.push_back(int(c->pixelCount));
    const std::vector<int> expected = ragged ? std::vector<int>{93, 60} : std::vector<int>{90, 3, 60};
    EXPECT_EQ(pixels, expected) << (ragged ? "ragged" : "clean");
    textFreeCharacters(list);
  }
}

// On a ragged picture a small bit sticking out of a letter's box, no white column between them
// (an arch's corner cut off), joins that letter, and so does a dot over a letter too wide to be
// its stem (an i's dot whose stem ran into the next letter); a mark beside the letters, two
// columns or more from every one, stays a mark of its own, as do all of them on a clean picture.
TEST(TextPieces, BitsTouchingALettersBoxJoinItOnRaggedPictures) {
  std::vector<TextRun> letter, bit, beside, period, wide, dot;
  for (int y = 0; y < 20; ++y) letter.push_back({y, 0, 2});
  for (int y = 17; y < 20; ++y) letter.push_back({y, 3, 12});
  for (int y = 8; y < 11; ++y) bit.push_back({y, 13, 16});
  for (int y = 0; y < 20; ++y) beside.push_back({y, 18, 20});
  for (int y = 17; y < 20; ++y) period.push_back({y, 23, 25});
  for (int y = 6; y < 20; ++y) wide.push_back({y, 30, 45});
  for (int y = 1; y < 4; ++y) dot.push_back({y, 36, 38});
  for (bool ragged : {false, true}) {
    TextChar* list = nullptr;
    TextChar** tail = &list;
    for (const std::vector<TextRun>* runs : {&letter, &bit, &beside, &period, &wide, &dot}) {
      *tail = textMakeCharacter(runs->data(), std::uint32_t(runs->size()));
      tail = &(*tail)->next;
    }
    ASSERT_EQ(textJoinPieces(&list, 2, 100, ragged), 1);
    std::vector<int> pixels;
    for (TextChar* c = list; c != nullptr; c = c->next) pixels.push_back(int(c->pixelCount));
    const std::vector<int> expected =
        ragged ? std::vector<int>{102, 60, 9, 233} : std::vector<int>{90, 12, 60, 9, 224, 9};
    EXPECT_EQ(pixels, expected) << (ragged ? "ragged" : "clean");
    textFreeCharacters(list);
  }
}

namespace recognition_test {

// Rectangles of black as the runs of one character.
std::vector<TextRun> Blocks(std::initializer_list<std::array<int, 4>> blocks) {
  std::vector<TextRun> runs;
  for (const auto& [x0, x1, y0, y1] : blocks) {
    for (int y = y0; y <= y1; ++y) runs.push_back({y, x0, x1});
  }
  return runs;
}

std::vector<int> PixelCounts(const TextChar* list) {
  std::vector<int> counts;
  for (const TextChar* c = list; c != nullptr; c = c->next) counts.push_back(int(c->pixelCount));
  return counts;
}

}  // namespace recognition_test

namespace recognition_test {

// An n of bars and an l, as the font sets' patterns.
const std::vector<TextRun> kBarN = Blocks({{0, 2, 0, 19}, {3, 9, 0, 2}, {10, 12, 0, 19}});
const std::vector<TextRun> kBarL = Blocks({{0, 2, 0, 19}});

// Opens a new font set at path holding one upright pattern of each shape, with the upright
// orientation only; false when it cannot be opened.
bool OpenTrainedShapes(const std::string& path,
                       std::initializer_list<std::pair<std::vector<TextRun>, char>> shapes, int* id) {
  std::ofstream(path).close();
  int chars = 0, detail = 0;
  if (icrOpen(path.c_str(), id, &chars, &detail) != 0) return false;
  icrTrain(*id, 1);
  const std::int16_t upright = 0;
  if (icrInit(&upright, 1) != 1) return false;
  for (const auto& [runs, name] : shapes) {
    TextChar* c = textMakeCharacter(runs.data(), std::uint32_t(runs.size()));
    IcrPattern* pattern = nullptr;
    TextBox box;
    std::int32_t cx, cy;
    const int extracted = icrExtractPattern(*c, 0, 100, &pattern, &box, &cx, &cy);
    textFreeCharacters(c);
    if (extracted != 1) return false;
    const char padded[8] = {name};
    icrAddTrainedPattern(pattern, padded, 20, 0);
  }
  icrTrain(*id, 0);
  return true;
}

// A list of characters of the given runs, in their order.
TextChar* Pieces(std::initializer_list<std::vector<TextRun>> each) {
  TextChar* list = nullptr;
  TextChar** tail = &list;
  for (const std::vector<TextRun>& runs : each) {
    *tail = textMakeCharacter(runs.data(), std::uint32_t(runs.size()));
    tail = &(*tail)->next;
  }
  return list;
}

}  // namespace recognition_test

// Across a fill the smoothing left out, two pieces are joined when they read as well together
// as apart: an n cut where its stem meets its arch is found as one n, two bars a pixel apart
// stay two l.
TEST(RaggedEdges, PiecesAcrossALeftOutFillJoinWhenTheyReadAsOne) {
  using namespace recognition_test;
  const std::string path = ::testing::TempDir() + "ragged_bridges.icr";
  int id = 0;
  ASSERT_TRUE(OpenTrainedShapes(path, {{kBarN, 'n'}, {kBarL, 'l'}}, &id));
  // The n's stem, and its arch and other stem, cut apart at column 3 but for the middle row.
  TextChar* list = Pieces({Blocks({{0, 2, 0, 19}}), Blocks({{4, 9, 0, 2}, {10, 12, 0, 19}})});
  ASSERT_EQ(textJoinAcrossBridges(&list, {{3, 1}}, 2, 100), 1);
  EXPECT_EQ(PixelCounts(list), (std::vector<int>{60 + 78 + 1}));
  textFreeCharacters(list);
  list = Pieces({Blocks({{20, 22, 0, 19}}), Blocks({{24, 26, 0, 19}})});
  ASSERT_EQ(textJoinAcrossBridges(&list, {{23, 10}}, 2, 100), 1);
  EXPECT_EQ(PixelCounts(list), (std::vector<int>{60, 60}));
  // Pieces outside the size range are never joined.
  ASSERT_EQ(textJoinAcrossBridges(&list, {{23, 10}}, 2, 10), 1);
  EXPECT_EQ(PixelCounts(list), (std::vector<int>{60, 60}));
  textFreeCharacters(list);
  icrClose(&id);
  std::remove(path.c_str());
}

// A letter cut across a bridge may read a few points worse whole than its halves do on average
// (an n with feet: its stem alone is a near perfect l) and is joined still; two pieces that
// together would be wider than a letter (1.85 times their height) stay apart however well they
// read together.
TEST(RaggedEdges, ACutLetterJoinsThoughItReadsALittleWorseButNothingWiderThanALetter) {
  using namespace recognition_test;
  const std::string path = ::testing::TempDir() + "ragged_bridges_wide.icr";
  const std::vector<TextRun> wide =
      Blocks({{0, 2, 0, 19}, {3, 16, 0, 2}, {17, 19, 0, 19}, {20, 33, 0, 2}, {34, 36, 0, 19}});
  int id = 0;
  ASSERT_TRUE(OpenTrainedShapes(path, {{kBarN, 'n'}, {kBarL, 'l'}, {wide, 'm'}}, &id));
  // The n with a foot either side of its right stem and on its left stem's right, cut at column 3.
  TextChar* list = Pieces({Blocks({{0, 2, 0, 19}, {3, 3, 18, 19}}),
                           Blocks({{4, 9, 0, 2}, {10, 12, 0, 19}, {13, 15, 18, 19}})});
  ASSERT_EQ(textJoinAcrossBridges(&list, {{3, 1}}, 2, 100), 1);
  EXPECT_EQ(PixelCounts(list), (std::vector<int>{62 + 18 + 60 + 6 + 1}));
  textFreeCharacters(list);
  list = Pieces({Blocks({{0, 2, 0, 19}}),
                 Blocks({{4, 16, 0, 2}, {17, 19, 0, 19}, {20, 33, 0, 2}, {34, 36, 0, 19}})});
  ASSERT_EQ(textJoinAcrossBridges(&list, {{3, 1}}, 2, 100), 1);
  EXPECT_EQ(PixelCounts(list), (std::vector<int>{60, 39 + 60 + 42 + 60}));
  textFreeCharacters(list);
  icrClose(&id);
  std::remove(path.c_str());
}

// On a ragged picture an n whose arch broke off its stem a pixel from it, with no fill left out
// between them, is joined when it reads better whole; two stems a pixel apart all along their
// height (l beside l, the stems of n beside i) are letters side by side and stay apart.
TEST(RaggedEdges, AnArchBrokenOffItsStemJoinsButStemsSideBySideStayApart) {
  using namespace recognition_test;
  const std::string path = ::testing::TempDir() + "ragged_gaps.icr";
  int id = 0;
  ASSERT_TRUE(OpenTrainedShapes(path, {{kBarN, 'n'}, {kBarL, 'l'}}, &id));
  TextChar* list = Pieces({Blocks({{0, 2, 0, 19}}), Blocks({{4, 9, 0, 2}, {10, 12, 0, 19}})});
  ASSERT_EQ(textJoinAcrossGaps(&list, 2, 100), 1);
  EXPECT_EQ(PixelCounts(list), (std::vector<int>{60 + 78 + 1}));
  textFreeCharacters(list);
  list = Pieces({Blocks({{20, 22, 0, 19}}), Blocks({{24, 26, 0, 19}})});
  ASSERT_EQ(textJoinAcrossGaps(&list, 2, 100), 1);
  EXPECT_EQ(PixelCounts(list), (std::vector<int>{60, 60}));
  textFreeCharacters(list);
  icrClose(&id);
  std::remove(path.c_str());
}

// A glyph of odd extents read at a quarter or half turn meets its upright pattern cell for cell:
// it is taken with the centre its own upright frame gives, not the picture's.
TEST(IcrClassifier, TurnedGlyphMeetsItsUprightPatternExactly) {
  // An L-like mark 10 x 14 pixels (extents 9 and 13), with a foot to one side.
  std::vector<std::pair<int, int>> pixels;
  for (int y = 0; y < 14; ++y) pixels.push_back({0, y}), pixels.push_back({1, y});
  for (int x = 2; x < 10; ++x) pixels.push_back({x, 13});
  pixels.push_back({9, 12});
  const auto character = [&](int turns) {
    std::vector<TextRun> runs;
    for (auto [x, y] : pixels) {
      for (int t = 0; t < turns; ++t) std::tie(x, y) = std::pair<int, int>{40 - y, x};  // clockwise
      runs.push_back(TextRun{y + 5, x + 5, x + 5});
    }
    return textMakeCharacter(runs.data(), std::uint32_t(runs.size()));
  };
  TextChar* upright = character(0);
  IcrPattern* trained = nullptr;
  TextBox box;
  std::int32_t cx, cy;
  ASSERT_EQ(icrExtractPattern(*upright, 0, 100, &trained, &box, &cx, &cy), 1);
  trained->id[0] = 'L';
  trained->size = trained->gsize;
  IcrFontSet set{trained, 0, 1, nullptr};
  for (int turns : {1, 2, 3}) {
    const std::int16_t angle = std::int16_t(360 - 90 * turns);
    ASSERT_EQ(icrInit(&angle, 1), 1);
    TextChar* turned = character(turns);
    IcrPattern *plain = nullptr, *framed = nullptr;
    ASSERT_EQ(icrExtractPattern(*turned, 0, 100, &plain, &box, &cx, &cy), 1);
    ASSERT_EQ(icrExtractPattern(*turned, 0, 100, &framed, &box, &cx, &cy, angle), 1);
    const IcrPattern* each[] = {framed};
    IcrResult result, before;
    icrClassifyEach(&set, *plain, each, icrOrientations(), &result);
    icrClassifyEach(&set, *plain, nullptr, icrOrientations(), &before);
    // The turn carries a border row or column of cells outside the grid: one point short.
    EXPECT_GE(result.confidence, 99) << "angle " << angle;
    // Taken with the picture's centre it lies half a pixel off on each odd extent.
    EXPECT_LT(before.confidence, 90) << "angle " << angle;
    EXPECT_EQ(result.orientation, angle);
    TextFree(plain);
    TextFree(framed);
    textFreeCharacters(turned);
  }
  TextFree(trained);
  textFreeCharacters(upright);
  const std::int16_t none = 0;
  icrInit(&none, 1);
}

}  // namespace textrec_recognition_test

