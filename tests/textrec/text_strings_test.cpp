#include "raster/textrec/text_strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "raster/textrec/word_dictionary.h"

namespace textrec_text_strings_test {

namespace {

// Characters as filled boxes with their recognised ids.
class Line {
 public:
  ~Line() { textFreeCharacters(head_); }
  // One row inside the box (a dot's gap) may be left blank, or narrowed to one pixel (a neck).
  Line& Add(const char* id, int x0, int y0, int x1, int y1, int orientation = 0, int gapRow = -1,
            bool neck = false) {
    std::vector<TextRun> runs;
    for (int y = y0; y <= y1; ++y) {
      if (y != gapRow) {
        runs.push_back(TextRun{y, x0, x1});
      } else if (neck) {
        runs.push_back(TextRun{y, x0, x0});
      }
    }
    return Add(id, runs, orientation);
  }
  // A character of any shape: its runs, row by row.
  Line& Add(const char* id, const std::vector<TextRun>& runs, int orientation = 0) {
    int x0 = runs.front().first, x1 = runs.front().last, y0 = runs.front().row, y1 = runs.front().row;
    for (const TextRun& r : runs) {
      x0 = std::min(x0, r.first);
      x1 = std::max(x1, r.last);
      y0 = std::min(y0, r.row);
      y1 = std::max(y1, r.row);
    }
    TextChar* c = textMakeCharacter(runs.data(), std::uint32_t(runs.size()));
    *tail_ = c;
    tail_ = &c->next;
    TextItem item{c, {}, 0};
    std::memcpy(item.result.id, id, std::min(std::strlen(id), sizeof item.result.id));
    item.result.orientation = orientation;
    item.result.size = std::max(x1 - x0, y1 - y0);
    item.result.height = y1 - y0;
    item.result.corner = geoPoint{double(x0), double(y1)};
    items_.push_back(item);
    return *this;
  }
  std::vector<std::string> Build(const TextStringSettings& s, int angle = 0,
                                 std::vector<geoPoint>* corners = nullptr) {
    TextStrings out;
    EXPECT_EQ(textBuildStrings(items_.data(), std::uint32_t(items_.size()), angle, s, &out), 1);
    std::vector<std::string> result;
    for (int i = 0; i < out.count; ++i) {
      result.emplace_back(out.strings[i]);
      if (corners != nullptr) corners->push_back(out.corners[i]);
    }
    textFreeStrings(&out);
    return result;
  }

 private:
  TextChar* head_ = nullptr;
  TextChar** tail_ = &head_;
  std::vector<TextItem> items_;
};

TextStringSettings Settings() { return TextStringSettings{50, 1.0, 3, 0, 40, 90, nullptr}; }

TEST(TextStrings, SpacesGapsAndAlignment) {
  struct Case {
    const char* name;
    int secondX;  // where the second character (10 wide, 10 high) begins; the first ends at 9
    int secondY;
    const char* secondId;
    int secondWidth;
    std::vector<std::string> strings;
  } cases[] = {
      {"gap of exactly maxSpaces units", 39, 0, "B", 10, {"A   B"}},
      {"wider gap", 50, 0, "B", 10, {"A", "B"}},
      // Gaps are measured against the string's size: a narrow letter spaces as any other.
      {"narrow bar", 39, 0, "|", 1, {"A   |"}},
      {"narrow bar close by", 14, 0, "|", 1, {"A|"}},
      {"lower by more than its height", 12, 12, "B", 10, {"A", "B"}},
      {"touching", 10, 0, "B", 10, {"AB"}},
  };
  for (const Case& c : cases) {
    Line line;
    line.Add("A", 0, 0, 9, 10)
        .Add(c.secondId, c.secondX, c.secondY, c.secondX + c.secondWidth - 1, c.secondY + 10);
    EXPECT_EQ(line.Build(Settings()), c.strings) << c.name;
  }
}

// A period or hyphen shares only part of a letter's height: the letters after it stay in the
// string, while a letter of the next line (overlapping by less than the alignment) does not.
TEST(TextStrings, SmallMarksStayInTheirLine) {
  Line line;
  line.Add("A", 0, 0, 9, 10).Add(".", 11, 8, 12, 10).Add("B", 14, 0, 23, 10);
  line.Add("-", 25, 4, 28, 5).Add("C", 30, 0, 39, 10).Add("D", 41, 8, 50, 18);
  EXPECT_EQ(line.Build(Settings()), (std::vector<std::string>{"A.B-C", "D"}));
}

// A ring reads as o or as the degree sign by its height against the string's.
TEST(TextStrings, RingsAreTakenByTheirHeight) {
  Line line;
  line.Add("4", 0, 0, 9, 10).Add("5", 12, 0, 21, 10).Add("o", 23, 0, 26, 3);
  line.Add("\xB0", 40, 0, 49, 10).Add("n", 52, 0, 61, 10);
  EXPECT_EQ(line.Build(Settings()), (std::vector<std::string>{"45\xB0  on"}));
}

// A plain bar read as l or I takes the case of the letters beside it in its word; two bars
// begin a word with a capital; a one between letters stays a one.
TEST(TextStrings, BarsTakeTheCaseOfTheirWord) {
  const struct {
    std::vector<const char*> ids;
    std::string text;
  } cases[] = {{{"I", "a", "n"}, "lan"},      {{"D", "R", "l", "L"}, "DRIL"},
               {{"I", "I", "i", "n"}, "Ilin"}, {{"I"}, "I"},
               {{"l"}, "l"},                   {{"1", "l"}, "1l"},
               {{"e", "1", "d"}, "e1d"},       {{"1", "X"}, "1X"}};
  for (const auto& c : cases) {
    Line line;
    int x = 0;
    for (const char* id : c.ids) {
      line.Add(id, x, 0, x + 9, 10);
      x += 12;
    }
    EXPECT_EQ(line.Build(Settings()), (std::vector<std::string>{c.text})) << c.text;
  }
}

// A plain stem read as i or l is an l when it stands as tall as the ascenders, an i when as tall
// as the small letters (10 high, ascenders 14): a dotted i, one whose dot noise bridged to its
// stem, and a ligature keep their names. An l or I with a dot apart is an i.
TEST(TextStrings, PlainStemsAreIOrLByTheirHeight) {
  const struct {
    // id and height; a negative height: a dot apart, 100 added: a dot bridged by a neck
    std::vector<std::pair<const char*, int>> ids;
    std::string text;
  } cases[] = {{{{"w", 10}, {"o", 10}, {"u", 10}, {"i", 14}, {"d", 14}}, "would"},
               {{{"p", 10}, {"e", 10}, {"o", 10}, {"p", 10}, {"i", 14}, {"e", 10}}, "people"},
               {{{"D", 14}, {"R", 14}, {"i", 14}, {"L", 14}}, "DRIL"},
               {{{"w", 10}, {"i", -14}, {"d", 14}, {"e", 10}}, "wide"},
               {{{"w", 10}, {"i", 114}, {"d", 14}, {"e", 10}}, "wide"},
               {{{"w", 10}, {"i", 10}, {"d", 14}, {"e", 10}}, "wide"},
               {{{"fi", 14}, {"v", 10}, {"e", 10}}, "five"},
               {{{"q", 10}, {"u", 10}, {"l", 10}, {"c", 10}, {"k", 14}}, "quick"},
               {{{"m", 10}, {"a", 10}, {"l", 10}, {"n", 10}}, "main"},
               {{{"l", -14}, {"n", 10}}, "in"},
               {{{"m", 10}, {"a", 10}, {"I", -14}, {"n", 10}}, "main"},
               {{{"l", 114}, {"n", 10}, {"k", 14}}, "lnk"},
               {{{"h", 14}, {"l", 14}, {"l", 14}}, "hll"}};
  for (const auto& c : cases) {
    Line line;
    int x = 0;
    for (const auto& [id, height] : c.ids) {
      const int h = std::abs(height) % 100;
      line.Add(id, x, 14 - h, x + 9, 14, 0, height < 0 || height > 100 ? 14 - h + 2 : -1,
               height > 100);
      x += 12;
    }
    EXPECT_EQ(line.Build(Settings()), (std::vector<std::string>{c.text})) << c.text;
  }
}

// A stem read as l with a mark apart above it is an i when the mark is a dot, about as wide as
// the stem; a mark more than twice as wide is the serifed top of a typewritten l that a worn
// ribbon cut off its stem, and the letter keeps its name.
TEST(TextStrings, ACutOffSerifIsNoDot) {
  for (const auto& [markLeft, text] : {std::pair{16, "aie"}, std::pair{12, "ale"}}) {
    std::vector<TextRun> stem;
    for (int y = 0; y <= 1; ++y) stem.push_back({y, markLeft, 18});  // over the gap at row 2
    for (int y = 3; y <= 12; ++y) stem.push_back({y, 16, 18});
    for (int y = 13; y <= 14; ++y) stem.push_back({y, 13, 21});  // the foot
    Line line;
    line.Add("a", 0, 4, 9, 14).Add("l", stem).Add("e", 24, 4, 33, 14);
    EXPECT_EQ(line.Build(Settings()), (std::vector<std::string>{text})) << text;
  }
}

// A j reaches below the base line (14 here; small letters 10 high, ascenders 14): one that ends
// on it is a stem read wrongly, an l as tall as the ascenders or an i with its dot apart.
TEST(TextStrings, AJEndingOnTheBaseLineIsAStem) {
  const struct {
    std::vector<std::array<int, 3>> boxes;  // top, bottom and a dot's gap row (-1 none)
    const char* ids;
    std::string text;
  } cases[] = {{{{4, 18, 6}, {4, 14, -1}, {4, 14, -1}}, "jam", "jam"},
               {{{0, 14, -1}, {0, 14, -1}, {0, 14, -1}}, "hjd", "hld"},
               {{{4, 14, -1}, {0, 14, 2}, {0, 14, -1}, {4, 14, -1}}, "wjde", "wide"}};
  for (const auto& c : cases) {
    Line line;
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
      const char id[2] = {c.ids[i], '\0'};
      const auto& [top, bottom, gap] = c.boxes[i];
      line.Add(id, int(i) * 12, top, int(i) * 12 + 9, bottom, 0, gap);
    }
    EXPECT_EQ(line.Build(Settings()), (std::vector<std::string>{c.text})) << c.text;
  }
}

// Letters whose cases differ in size only take the case of their height in the string (small
// letters 10 high, capitals and digits 14). Digits keep what the classifier read, also between
// letters: codes such as "K1A" or "B0A" are no words.
TEST(TextStrings, CasePairsTakeTheirHeightAndDigitsStay) {
  const struct {
    std::vector<std::pair<const char*, int>> ids;  // id and height, all standing on one line
    std::string text;
  } cases[] = {{{{"s", 14}, {"c", 10}, {"a", 10}, {"n", 10}}, "Scan"},
               {{{"S", 14}, {"P", 14}, {"O", 14}, {"T", 14}}, "SPOT"},
               {{{"K", 14}, {"1", 14}, {"A", 14}}, "K1A"},
               {{{"r", 10}, {"1", 14}, {"b", 14}}, "r1b"},
               {{{"B", 14}, {"0", 14}, {"A", 14}}, "B0A"},
               {{{"M", 14}, {"2", 14}, {"0", 14}, {"X", 10}}, "M20x"},
               {{{"V", 10}, {"a", 10}, {"W", 14}, {"e", 10}}, "vaWe"},
               {{{"C", 10}, {"o", 14}}, "Co"}};
  for (const auto& c : cases) {
    Line line;
    int x = 0;
    for (const auto& [id, height] : c.ids) {
      line.Add(id, x, 14 - height, x + 9, 14);
      x += 12;
    }
    EXPECT_EQ(line.Build(Settings()), (std::vector<std::string>{c.text})) << c.text;
  }
}

// A dot on the base line is a period whatever its blob matched; a raised one is left alone.
TEST(TextStrings, DotsOnTheBaseLineArePeriods) {
  Line line;
  line.Add("R", 0, 0, 9, 14).Add("1", 12, 0, 19, 14).Add("r", 22, 12, 24, 14);
  line.Add("2", 27, 0, 36, 14).Add("x", 39, 0, 41, 2).Add("5", 44, 0, 53, 14);
  EXPECT_EQ(line.Build(Settings()), (std::vector<std::string>{"R1.2x5"}));
}

// In a monospaced face narrow letters stand in the middle of wide cells: their ink gaps are as
// wide as word gaps elsewhere, yet only a whole empty cell is a space.
// Monospaced cells: the narrow letters and periods of a word, and the period of a number
// beside a sign, leave wide ink gaps in their cells that are no spaces.
TEST(TextStrings, MonospacedNarrowLettersMakeNoSpaces) {
  for (const std::string text : {"Mixer wait.", "80+0.2 5.25"}) {
    Line line;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == ' ') continue;
      const int cell = 12 * int(i);
      const bool narrow = std::string("it.").find(text[i]) != std::string::npos;
      const bool tall = text[i] == 'M' || (text[i] >= '0' && text[i] <= '9');
      const int top = text[i] == '.' ? 12 : text[i] == '+' ? 6 : tall ? 0 : 4;
      const int bottom = text[i] == '+' ? 10 : 14;
      if (narrow) {
        line.Add(std::string(1, text[i]).c_str(), cell + 5, top, cell + 6, bottom);
      } else {
        line.Add(std::string(1, text[i]).c_str(), cell + 2, top, cell + 9, bottom);
      }
    }
    TextStringSettings s = Settings();
    s.spaceSize = 0.5;
    EXPECT_EQ(line.Build(s), (std::vector<std::string>{text}));
  }
}

TEST(TextStrings, AGapMeasuredForAStringsFirstCharacterSetsTheNextSpaceUnit) {
  // B lies below A, 3 pixels right of it: it overlaps no character, so it starts a string, but
  // its gap ratio 0.3 becomes the running estimate. The unit for C is then (2 + 0.3) / 3 of the
  // size, so C's gap of 8 pixels holds one space, where the plain unit (10) would give none.
  Line line;
  line.Add("A", 0, 0, 9, 10).Add("B", 12, 12, 21, 22).Add("C", 30, 12, 39, 22);
  EXPECT_EQ(line.Build(Settings()), (std::vector<std::string>{"A", "B C"}));
}

TEST(TextStrings, ReadingOrderCornersAndOrientations) {
  Line line;
  line.Add("D", 30, 40, 39, 50)
      .Add("C", 0, 40, 9, 50)
      .Add("B", 15, 0, 24, 10)
      .Add("A", 0, 0, 9, 10);
  line.Add("Z", 60, 0, 69, 10, 90);
  std::vector<geoPoint> corners;
  // C's gap back to B (2.4 sizes) becomes the estimate, so the 21 pixels to D hold one space.
  EXPECT_EQ(line.Build(Settings(), 0, &corners), (std::vector<std::string>{"AB", "C D"}));
  ASSERT_EQ(corners.size(), 2u);
  EXPECT_EQ(corners[0].x, 0);
  EXPECT_EQ(corners[0].y, 10);
  EXPECT_EQ(corners[1].y, 50);
  // The 90-degree character stands only in its own pass, also when the list says -270.
  EXPECT_EQ(line.Build(Settings(), 90), std::vector<std::string>{"Z"});
  EXPECT_EQ(line.Build(Settings(), -270), std::vector<std::string>{"Z"});
}

std::vector<std::string> asked;
int answerOnCall = 0;
int answerGiven = 1;
int Verify(const char* word, const char*, const char* candidate, char* result, int, double*, int,
           TextCanvasDrawFn context, TextCanvasDrawFn frame, int*) {
  asked.emplace_back(word);
  context(50, 50, [](int, int, int) {});
  frame(50, 50, [](int, int, int) {});
  std::strcpy(result, candidate);
  return int(asked.size()) == answerOnCall ? answerGiven : 1;
}

TEST(TextStrings, WordVerification) {
  const auto path = std::filesystem::temp_directory_path() / "text_strings_words.txt";
  std::ofstream(path) << "HELLO\nWORLD\n";
  std::string name = path.string();
  char* names[] = {name.data()};
  int flags[1];
  ASSERT_EQ(textWordInit(1, names, flags, -1, nullptr), 0);
  TextStringSettings s = Settings();
  s.wordflag = 1;
  s.verifyWord = Verify;
  s.wordHighSim = 90;
  s.wordLowSim = 40;
  // HELL0 is replaced without a question (similarity 100), W0RLX is asked about as it was read;
  // X alone is not checked.
  auto Words = [](Line& line, const char* a, const char* b, int y) {
    int x = 0;
    for (const char* w : {a, b}) {
      for (const char* p = w; *p != '\0'; ++p, x += 11)
        line.Add(std::string(1, *p).c_str(), x, y, x + 9, y + 10);
      x += 20;
    }
  };
  {
    Line line;
    Words(line, "HELL0", "W0RLX", 0);
    line.Add("X", 0, 40, 9, 50);
    asked.clear();
    answerOnCall = 0;
    EXPECT_EQ(line.Build(s), (std::vector<std::string>{"HELLO  WORLD", "X"}));
    EXPECT_EQ(asked, std::vector<std::string>{"W0RLX"});
  }
  {
    // An ignored word is dropped alone; the text before and after it stays.
    Line line;
    Words(line, "W0RLX", "HELL0", 0);
    asked.clear();
    answerOnCall = 1;
    answerGiven = -1;
    EXPECT_EQ(line.Build(s), std::vector<std::string>{"  HELLO"});
  }
  {
    // A cancel on the second string empties it and every later one.
    Line line;
    Words(line, "W0RLX", "AB", 0);
    Words(line, "W0RLX", "AB", 40);
    Words(line, "W0RLX", "AB", 80);
    asked.clear();
    answerOnCall = 3;
    answerGiven = 0;
    EXPECT_EQ(line.Build(s), (std::vector<std::string>{"WORLD  AB", "", ""}));
  }
  textWordInit(0, nullptr, nullptr, -1, nullptr);
  std::filesystem::remove(path);
}

// The reading order as the straightforward scan does it: a neighbour moves before the character
// in front of it when any character from the head up to that one overlaps it and lies right.
void ReadingOrderByScan(std::vector<TextItem>& items) {
  for (std::size_t pass = 0; pass < items.size(); ++pass) {
    bool swapped = false;
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
      const TextCharResult& n = items[i + 1].result;
      for (std::size_t k = 0; k <= i; ++k) {
        const TextCharResult& c = items[k].result;
        if (c.maxY > n.minY && n.maxY > c.minY && c.minX > n.minX && c.maxX > n.maxX) {
          std::swap(items[i], items[i + 1]);
          swapped = true;
          break;
        }
      }
    }
    if (!swapped) return;
  }
}

TEST(TextStrings, ReadingOrderMatchesTheFullScan) {
  std::mt19937 random(5);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<TextItem> items(std::size_t(5 + random() % 60));
    std::uniform_real_distribution<double> x(0, 300), y(0, 120), size(1, 25);
    for (std::size_t i = 0; i < items.size(); ++i) {
      TextCharResult& r = items[i].result;
      r.minX = x(random);
      r.maxX = r.minX + size(random);
      r.minY = y(random);
      r.maxY = r.minY + size(random);
      items[i].character = reinterpret_cast<TextChar*>(i + 1);  // identifies the item
    }
    std::vector<TextItem> expected = items;
    ReadingOrderByScan(expected);
    textOrderReading(items.data(), std::uint32_t(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
      ASSERT_EQ(items[i].character, expected[i].character) << "trial " << trial << " item " << i;
    }
  }
}

}  // namespace

}  // namespace textrec_text_strings_test
