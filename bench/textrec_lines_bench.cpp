// Text recognition of single text lines next to Tesseract 5 on the same lines.
//
//   textrec_lines_bench [--no-tesseract] [--touching] [--show GROUP]
//                       [--confusions GROUP] [--breakdown GROUP] [--repeat N]
//                       [--ragged-training]
//
// Lines are rendered with FreeType in five fonts at 8, 10, 12 and 14 pt for 200, 300 and 400 dpi.
// One ICR font set is trained first, as a user trains it: training lines (texts disjoint from
// the test texts) are converted with every character offered to the verifier, which answers the
// true character and asks for training wherever the reading was wrong; two rounds. The verifier
// answers the pieces in the order they are offered, read along the line, as a user who sees
// each piece: one with the height and width of the glyph whose turn it is gets that glyph (an i
// or j without its dot too), one as large as it and the next together (two touching letters)
// gets both letters as one id, one as large as three together is ignored and passes their
// turns, anything else (a stray part) is ignored and keeps the turn. Then the test lines are
// read without verification: clean word lines, drawing labels, the word lines with ragged
// edges and specks, and the word lines turned by 90, 180 and 270 degrees, each read with its own
// orientation configured and with all four; then clean lines of two monospaced faces
// ("monospaced"), and typewritten lines (two monospaced faces at 10 and 12 pt, 300 dpi) whose
// strokes are cut by white bands of 1-3 px as a worn ribbon leaves them, read after the set is
// trained four rounds more on broken copies of those faces' training lines, as a user trains on
// the first lines of such a page ("broken strokes, trained broken"). Character error = edits / characters of the truth (spaces
// counted, runs of spaces taken as one), per group, next to Tesseract (--psm 7) on the same
// images. Tesseract's readings are kept under the temporary folder by image content.
// Beside each group stand the lines our reading gets through per processor second (Tesseract
// and the scoring not counted) and a digest of the text it read, so that a change made for
// speed shows it reads the same text.
// --confusions prints the group's edits, the costliest first, to find what to mend next.
// --breakdown breaks one upright group's error down by font, pixel size and dpi, and by what
// the finder makes of the glyphs: whole, split into pieces, merged, lost, specks taken as
// characters, and whole glyphs classified wrongly (also by pixel size).
// --repeat N reads N test lines of each kind per font, size and dpi (1 by default), for figures
// that move less with the texts drawn.
// --ragged-training then trains the set one round more on ragged copies of the training lines (as
// a user of such scans trains on their own sheets) and reads the ragged test lines again: a group
// of its own beside the ragged group, which stays trained on the clean lines only.
// --touching switches the splitting of touching characters on, as a user of touching text
// configures it: a reference file of the letters and digits drawn from the line's font at its
// size and a configuration file with a level penalty of 2, for training and reading.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/text_scoring.h"
#include "raster/textrec/icr_classifier.h"
#include "raster/textrec/icr_font_sets.h"
#include "raster/textrec/ragged_edges.h"
#include "raster/textrec/text_characters.h"
#include "raster/textrec/text_convert.h"
#include "raster/textrec/text_pieces.h"
#include "raster/textrec/textrec_memory.h"
#include "raster/textrec/touch_split.h"
#include "tests/textrec/glyph_raster.h"
#include "tests/textrec/touch_fixtures.h"

namespace fs = std::filesystem;

namespace {

struct FontInfo {
  const char* family;
};
const FontInfo kFonts[] = {{"DejaVu Sans"},
                           {"DejaVu Serif"},
                           {"DejaVu Sans Mono"},
                           {"Liberation Sans"},
                           {"Liberation Serif"}};
const int kPoints[] = {8, 10, 12, 14};
const int kDpis[] = {200, 300, 400};

// Texts are Latin-1, one byte a character, as the renderer and the ICR ids take them.
const std::string kDiameter = "\xD8", kPlusMinus = "\xB1", kDegree = "\xB0";

// Word pools: training draws from the first, testing from the second.
const std::vector<std::string> kTrainWords = {
    "the",     "of",       "and",      "to",      "in",     "is",      "that",    "for",
    "it",      "was",      "with",     "be",      "by",     "on",      "not",     "this",
    "are",     "from",     "which",    "have",    "they",   "were",    "their",   "one",
    "all",     "can",      "has",      "been",    "more",   "when",    "will",    "would",
    "valve",   "pump",     "water",    "street",  "detail", "plan",    "level",   "floor",
    "door",    "steel",    "beam",     "column",  "roof",   "sheet",   "date",    "checked",
    "project", "number",   "Title",    "Drawn",   "Note",   "Road",    "River",   "Bridge",
    "Tank",    "Line",     "cable",    "survey",  "height", "width",   "volume",  "flow",
    "gauge",   "outlet",   "junction", "manhole", "Quartz", "jumps",   "Vex",     "fizz",
    "Kiwi",    "Yard",     "equip",    "Gable",   "Oxbow",  "Fjord",   "Hydrant", "Zinc",
    "joint",   "Unit",     "WELD",     "BOLT",    "NUT",    "FLANGE",  "SHAFT",   "KEY"};
const std::vector<std::string> kTestWords = {
    "drawing",   "scale",     "north",    "main",      "section", "elevation", "window",
    "concrete",  "wall",      "revision", "approved",  "Scale",   "Sheet",     "Station",
    "Pipe",      "road",      "boundary", "contour",   "length",  "area",      "pressure",
    "meter",     "inlet",     "Squeeze",  "filling",   "little",  "lift",      "tilt",
    "Illinois",  "jig",       "quick",    "brown",     "fox",     "lazy",      "dog",
    "Joint",     "Vertical",  "Kerb",     "Yield",     "Zone",    "Gate",      "Hatch",
    "Wharf",     "Oxide",     "Ulterior", "Pivot",     "Mixer",   "Extra",     "CLEAR",
    "FIT",       "HOLE",      "TAPER",    "DRILL",     "REAM",    "SPOT",      "FACE"};

const std::string kCoverage[] = {"ABCDEFGHIJKLM", "NOPQRSTUVWXYZ", "abcdefghijklm",
                                 "nopqrstuvwxyz", "0123456789",    "Ra. Sb, Tc: Ud; Ve- Wf= Xg% (Yh) Zi/",
                                 kDiameter + " " + kPlusMinus + " " + kDegree + " x X"};

// Monospaced faces read clean; typewritten pages (one face at one size, strokes broken by the
// ribbon) at the resolution such pages are scanned at, each trained on its own first lines.
const FontInfo kMonoFonts[] = {{"DejaVu Sans Mono"}, {"Liberation Mono"}};
const FontInfo kTypewriterFonts[] = {{"Nimbus Mono PS"}, {"DejaVu Sans Mono"}};
const int kTypewriterPoints[] = {10, 12};
const int kTypewriterDpis[] = {300};

// Calls each(family, font file, pixel size, dpi) for every installed font of the list, point
// size and dpi.
template <typename Fonts, typename Points, typename Dpis, typename Each>
void ForEachSettingOf(const Fonts& fonts, const Points& points, const Dpis& dpis, Each each) {
  for (const FontInfo& font : fonts) {
    const std::string path = FontPath(font.family);
    if (path.empty()) continue;
    for (int pt : points) {
      for (int dpi : dpis) each(std::string(font.family), path, pt * dpi / 72, dpi);
    }
  }
}
template <typename Each>
void ForEachSetting(Each each) {
  ForEachSettingOf(kFonts, kPoints, kDpis, each);
}

std::string Number(std::mt19937& random, int whole, int decimals) {
  std::string s = std::to_string(int(random() % unsigned(whole)) + 1);
  if (decimals > 0) {
    s += '.';
    for (int i = 0; i < decimals; ++i) s += char('0' + random() % 10);
  }
  return s;
}

std::string Pick(std::mt19937& random, const std::vector<std::string>& words) {
  return words[random() % words.size()];
}

std::string WordLine(std::mt19937& random, const std::vector<std::string>& words) {
  std::string line;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) line += ' ';
    line += Pick(random, words);
  }
  return line;
}

// A drawing label: dimensions, tolerances, hole notes and titles.
std::string LabelLine(std::mt19937& random, const std::vector<std::string>& words) {
  std::string upper = Pick(random, words);
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  switch (random() % 8) {
    case 0: return Number(random, 9, 0) + "X " + kDiameter + Number(random, 20, 1) + " THRU";
    case 1: return kDiameter + Number(random, 99, 0) + kPlusMinus + "0." + Number(random, 9, 0);
    case 2: return Number(random, 5, 0) + "x45" + kDegree + " " + upper;
    case 3: return "SECTION " + std::string(1, char('A' + random() % 8)) + "-" +
                   std::string(1, char('A' + random() % 8));
    case 4: return "R" + Number(random, 40, 1) + " " + upper;
    case 5: return "M" + Number(random, 24, 0) + "x" + Number(random, 2, 1) + " " + upper;
    case 6: return "SCALE 1:" + Number(random, 20, 0) + " (" + Number(random, 90, 0) + "%)";
    default: return Number(random, 12, 0) + " HOLES " + kDiameter + Number(random, 30, 0) +
                    " EQ SP; A=" + Number(random, 9, 1);
  }
}

// ---- reading through the conversion -------------------------------------------------------

std::string read;
void Collect(int count, char** strings, double*, geoPoint*, int, int) {
  for (int i = 0; i < count; ++i) {
    if (strings[i][0] == '\0') continue;
    if (!read.empty()) read += ' ';
    read += strings[i];
  }
}

// The answers of the verifier for the pieces of one training line, in the order it is asked.
struct Answers {
  std::vector<char> ids;
  std::vector<GlyphBox> glyphs;  // per answer in reading order: the glyph a user sees it to be
  std::size_t next = 0;
  int asked = 0;
  int trained = 0;
  int unlike = 0;  // pieces ignored because they do not look like the glyph their turn names
};
Answers answers;

// The extents of the piece the verifier shows, on a canvas large enough to keep its proportions.
struct Shown {
  int xmin = 1 << 30, xmax = -(1 << 30), ymin = 1 << 30, ymax = -(1 << 30);
};
Shown shown;
void ShowRun(int first, int last, int row) {
  shown.xmin = std::min(shown.xmin, first + 1);
  shown.xmax = std::max(shown.xmax, last);
  shown.ymin = std::min(shown.ymin, row);
  shown.ymax = std::max(shown.ymax, row);
}

// Whether the piece shown has the height and width of the glyph (as a user sees that the piece
// asked about is the character whose turn it is, not two touching ones or a part of one).
// An i or j whose dot was left out (below the least size) is its body: the user names it all
// the same.
bool LooksLike(double height, TextCanvasDraw drawCharacter, const GlyphBox& glyph) {
  const int glyphHeight = glyph.ymax - glyph.ymin, glyphWidth = glyph.xmax - glyph.xmin;
  const bool body = (glyph.ch == 'i' || glyph.ch == 'j') && height < glyphHeight &&
                    height >= 0.6 * glyphHeight;
  if (!body && std::abs(int(height) - glyphHeight) > std::max(1, glyphHeight / 10)) return false;
  shown = Shown{};
  const int canvas = 1 << 16;
  drawCharacter(canvas, canvas, ShowRun);
  if (shown.ymax <= shown.ymin || glyphHeight <= 0) return true;
  const double shownHeight = body ? height : glyphHeight;
  const double width = double(shown.xmax - shown.xmin) * shownHeight / (shown.ymax - shown.ymin);
  return std::fabs(width - glyphWidth) <= std::max(2.0, 0.15 * glyphWidth);
}

int Verify(int, char* id, int, double* height, double*, int, TextCanvasDraw,
           TextCanvasDraw drawCharacter, int* train) {
  ++answers.asked;
  if (answers.next >= answers.ids.size()) return -1;
  const std::size_t turn = answers.next;
  const char truth = answers.ids[turn];
  if (LooksLike(*height, drawCharacter, answers.glyphs[turn])) {
    ++answers.next;
  } else {
    // Two touching glyphs are named together, three pass together; a part of one (a stray dot)
    // keeps its turn.
    ++answers.unlike;
    GlyphBox together = answers.glyphs[turn];
    for (std::size_t k = turn + 1; k < turn + 3 && k < answers.glyphs.size(); ++k) {
      const GlyphBox& g = answers.glyphs[k];
      together = GlyphBox{'\0', std::min(together.xmin, g.xmin), std::max(together.xmax, g.xmax),
                          std::min(together.ymin, g.ymin), std::max(together.ymax, g.ymax)};
      if (LooksLike(*height, drawCharacter, together)) {
        answers.next = k + 1;
        if (k == turn + 1) {
          const char pair[2] = {truth, answers.ids[k]};
          if (std::strncmp(id, pair, 2) != 0 || id[2] != '\0') {
            std::memset(id, 0, 8);
            id[0] = pair[0];
            id[1] = pair[1];
            *train = 1;
            ++answers.trained;
          }
          return 1;
        }
        break;
      }
    }
    return -1;
  }
  if (id[0] != truth || id[1] != '\0') {
    std::memset(id, 0, 8);
    id[0] = truth;
    *train = 1;
    ++answers.trained;
  }
  return 1;
}

const int kLeastSize = 2;
// References of every letter and digit, and a level penalty that keeps whole glyphs whole.
const std::string kTouchGlyphs = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const char kTouchConfiguration[] = "2\n1.4\n";
int touchFlag = 0;

// Writes the support files for the font at the pixel size and loads them; false when they cannot
// be written or loaded.
bool LoadTouchReferences(const std::string& fontPath, int pixels, const fs::path& work) {
  const std::string srf = (work / "jovtext.srf").string();
  const std::string cfg = (work / "jovtext.cfg").string();
  std::ofstream(cfg) << kTouchConfiguration;
  return WriteSrfFile(fontPath, pixels, kTouchGlyphs, srf) &&
         textTouchInit(cfg.c_str(), srf.c_str()) == 0;
}

reditTextConvert Settings(TextVerifyFunction verify) {
  reditTextConvert r{};
  r.char_alignment = 20;
  r.spacesize = 0.5;
  r.recogthresh = 100;
  r.callback = reinterpret_cast<ReditTextCallback>(Collect);
  r.maxSpaces = 3;
  r.minCharSize = kLeastSize;
  r.maxCharSize = 400;
  r.ptrVerifyFunction = reinterpret_cast<ReditTextCallback>(verify);
  r.touchflag = touchFlag;
  return r;
}

std::string Recognise(const Drawing& d, const std::vector<std::int16_t>& angles) {
  icrInit(angles.data(), int(angles.size()));
  read.clear();
  TPicture* p = ToPicture(d);
  reditTextConvert r = Settings(nullptr);
  textConvert(p, &r);
  FreeTPicture(p);
  return read;
}

bool Convert(const Drawing& d) {
  TPicture* p = ToPicture(d);
  reditTextConvert r = Settings(Verify);
  const int done = textConvert(p, &r);
  FreeTPicture(p);
  return done != 0;
}

// Trains one line (pieces unlike their glyph are ignored, not trained).
void TrainLine(const Drawing& d, const std::string& text) {
  answers = Answers{};
  for (char c : text) {
    if (c != ' ') answers.ids.push_back(c);
  }
  answers.glyphs = d.boxes;
  Convert(d);
}

// ---- where the errors come from (--breakdown GROUP) ---------------------------------------

// What the finder makes of a line's glyphs, piece by piece, and how the whole ones classify.
struct PieceTally {
  int glyphs = 0, whole = 0, split = 0, lost = 0, merged = 0, specks = 0, wrong = 0;
  std::map<std::string, int> confusions;
};

void TallyPieces(const Drawing& d, PieceTally& t) {
  TPicture* p = ToPicture(d);
  TextChar* list = nullptr;
  bool ragged = false;
  std::vector<TextBridge> bridges;
  textSmoothRaggedEdges(p, &ragged, &bridges);
  textFindCharacters(p, &list);
  FreeTPicture(p);
  if (touchFlag != 0 && touchSplittingOn()) {
    textSplitTouching(&list, 400, kLeastSize, icrOrientations());
  }
  textJoinPieces(&list, kLeastSize, 400, ragged);
  textJoinAcrossBridges(&list, bridges, kLeastSize, 400);
  if (ragged) textJoinAcrossGaps(&list, kLeastSize, 400);
  std::vector<int> piecesOf(d.boxes.size(), 0);
  std::vector<const TextChar*> onlyPiece(d.boxes.size(), nullptr);
  for (TextChar* c = list; c != nullptr; c = c->next) {
    const TextBox b = textCharacterBox(*c);
    if (std::max(b.xmax - b.xmin, b.ymax - b.ymin) < kLeastSize) continue;
    std::vector<int> inside(d.boxes.size(), 0);
    int total = 0;
    for (std::uint32_t k = 0; k < c->runCount; ++k) {
      const TextRun& r = c->runs[k];
      for (int x = r.first; x <= r.last; ++x, ++total) {
        for (std::size_t g = 0; g < d.boxes.size(); ++g) {
          const GlyphBox& gb = d.boxes[g];
          if (x >= gb.xmin && x <= gb.xmax && r.row >= gb.ymin && r.row <= gb.ymax) ++inside[g];
        }
      }
    }
    const std::size_t main = std::size_t(std::max_element(inside.begin(), inside.end()) - inside.begin());
    if (inside.empty() || inside[main] == 0) {
      ++t.specks;
      continue;
    }
    int shared = 0;
    for (std::size_t g = 0; g < inside.size(); ++g) {
      if (g != main && 4 * inside[g] >= total) ++shared;
    }
    if (shared > 0) ++t.merged;
    ++piecesOf[main];
    onlyPiece[main] = shared > 0 ? nullptr : c;
  }
  for (std::size_t g = 0; g < d.boxes.size(); ++g) {
    ++t.glyphs;
    if (piecesOf[g] == 0) ++t.lost;
    if (piecesOf[g] > 1) ++t.split;
    if (piecesOf[g] != 1 || onlyPiece[g] == nullptr) continue;
    ++t.whole;
    IcrPattern* pattern = nullptr;
    TextBox box;
    std::int32_t cx, cy;
    if (icrExtractPattern(*onlyPiece[g], kLeastSize, 400, &pattern, &box, &cx, &cy) != 1) continue;
    const IcrResult r = icrClassify(icrFontSets(), *pattern, icrOrientations());
    TextFree(pattern);
    const std::string id(r.id, strnlen(r.id, 8));
    if (id != std::string(1, d.boxes[g].ch)) {
      ++t.wrong;
      ++t.confusions[std::string(1, d.boxes[g].ch) + ">" + id];
    }
  }
  textFreeCharacters(list);
}

// ---- scoring ------------------------------------------------------------------------------

// UTF-8 as Latin-1: code points above 255 become '?'.
std::string Latin1(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    unsigned code = c;
    std::size_t length = 1;
    if (c >= 0xF0) {
      length = 4;
      code = 0x100;
    } else if (c >= 0xE0) {
      length = 3;
      code = 0x100;
    } else if (c >= 0xC0 && i + 1 < utf8.size()) {
      length = 2;
      code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
    }
    out += code < 256 ? char(code) : '?';
    i += length;
  }
  return out;
}

std::string Tesseract(const Drawing& d, int dpi) {
  const fs::path cache = fs::temp_directory_path() / "textrec_lines_bench_tesseract";
  fs::create_directories(cache);
  const std::size_t key =
      std::hash<std::string>{}(std::string(d.cells.begin(), d.cells.end())) ^
      (std::size_t(d.width) * 1000003u) ^ std::size_t(dpi);
  const fs::path kept = cache / (std::to_string(key) + ".txt");
  if (std::ifstream in{kept}) return std::string((std::istreambuf_iterator<char>(in)), {});
  const fs::path image = cache / ("line_" + std::to_string(getpid()) + ".pbm");
  WritePbm(d, image.string());
  const std::string command = "OMP_THREAD_LIMIT=1 tesseract '" + image.string() +
                              "' stdout --psm 7 -l eng --dpi " + std::to_string(dpi) +
                              " 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  fs::remove(image);
  out = Latin1(out);
  std::ofstream(kept) << out;
  return out;
}

struct Tally {
  std::size_t chars = 0, ours = 0, theirs = 0;
  int lines = 0;
  // Processor seconds our reading took, and an FNV-1a digest of the text it read, line after
  // line: a change that keeps the digest reads the same text.
  double seconds = 0;
  std::uint64_t digest = 14695981039346656037ull;
};

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void AddToDigest(std::uint64_t& digest, const std::string& text) {
  for (const char c : text + '\n') digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ull;
}

std::string Printable(const std::string& latin1) {
  std::string out;
  for (char c : latin1) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x80) {
      out += c;
    } else {
      out += char(0xC0 | (u >> 6));
      out += char(0x80 | (u & 0x3F));
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool withTesseract = true, touching = false, raggedTraining = false;
  std::string show, confusions, breakdown;
  int repeat = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--no-tesseract") {
      withTesseract = false;
    } else if (a == "--touching") {
      touching = true;
    } else if (a == "--ragged-training") {
      raggedTraining = true;
    } else if (a == "--show" && i + 1 < argc) {
      show = argv[++i];
    } else if (a == "--confusions" && i + 1 < argc) {
      confusions = argv[++i];
    } else if (a == "--breakdown" && i + 1 < argc) {
      breakdown = argv[++i];
    } else if (a == "--repeat" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      repeat = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: %s [--no-tesseract] [--touching] [--show GROUP] "
                   "[--confusions GROUP] [--breakdown GROUP] [--repeat N] [--ragged-training]\n",
                   argv[0]);
      return 2;
    }
  }
  withTesseract = withTesseract && std::system("tesseract --version >/dev/null 2>&1") == 0;
  const fs::path work =
      fs::temp_directory_path() / ("textrec_lines_bench_" + std::to_string(getpid()));
  fs::create_directories(work);
  const std::string fontFile = (work / "trained.icr").string();
  std::ofstream(fontFile).close();
  int fileId = 0, chars = 0, detail = 0;
  if (icrOpen(fontFile.c_str(), &fileId, &chars, &detail) != 0) {
    std::fprintf(stderr, "the empty font set cannot be opened\n");
    return 1;
  }
  icrTrain(fileId, 1);

  const auto start = std::chrono::steady_clock::now();
  std::mt19937 trainRandom(5401), testRandom(5402);
  int trainingLines = 0, pieces = 0, unlike = 0;
  // Trains the open set on the training lines of every setting `settings` calls back with, as
  // drawn or changed (ragged edges, broken strokes).
  using Setting = std::function<void(const std::string&, const std::string&, int, int)>;
  using Change = std::function<Drawing(const Drawing&)>;
  const auto train = [&](int rounds, const Change& change,
                         const std::function<void(const Setting&)>& settings) {
    for (int round = 0; round < rounds; ++round) {
      std::mt19937 random(trainRandom);
      settings([&](const std::string&, const std::string& path, int pixels, int) {
        touchFlag = touching && LoadTouchReferences(path, pixels, work) ? 1 : 0;
        std::vector<std::string> texts(std::begin(kCoverage), std::end(kCoverage));
        texts.push_back(WordLine(random, kTrainWords));
        texts.push_back(WordLine(random, kTrainWords));
        texts.push_back(LabelLine(random, kTrainWords));
        texts.push_back(LabelLine(random, kTrainWords));
        for (const std::string& text : texts) {
          const std::int16_t upright[] = {0};
          icrInit(upright, 1);
          const Drawing drawn = RenderText(path, pixels, text);
          TrainLine(change ? change(drawn) : drawn, text);
          ++trainingLines;
          pieces += answers.asked;
          unlike += answers.unlike;
        }
      });
    }
  };
  const auto everySetting = [](const Setting& each) { ForEachSetting(each); };
  train(2, nullptr, everySetting);
  icrTrain(fileId, 0);
  const double trainingSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::map<std::string, Tally> table, parts;
  std::map<std::string, int> edits;
  PieceTally pieceTally;
  std::map<std::string, PieceTally> pieceParts;  // by pixel size
  std::vector<std::string> partKeys;  // font, pixel size and dpi of the line being scored
  const auto keysOf = [&](const std::string& family, int pixels, int dpi) {
    char px[16];
    std::snprintf(px, sizeof px, "px %02d", pixels);
    partKeys = {"font " + family, px, "dpi " + std::to_string(dpi)};
  };
  const std::vector<std::int16_t> all = {0, 90, 180, 270};
  const auto score = [&](const std::string& group, const std::string& truth, const Drawing& d,
                         const std::vector<std::int16_t>& angles, int dpi) {
    const double before = ThreadSeconds();
    const std::string read = Recognise(d, angles);
    Tally& t = table[group];
    t.seconds += ThreadSeconds() - before;
    AddToDigest(t.digest, read);
    const std::string ours = Normalised(read);
    const std::string theirs = withTesseract ? Normalised(Tesseract(d, dpi)) : std::string();
    t.chars += truth.size();
    t.ours += Distance(truth, ours);
    t.theirs += Distance(truth, theirs);
    ++t.lines;
    if (group == confusions) {
      for (const std::string& e : Edits(truth, ours)) ++edits[e];
    }
    if (group == breakdown) {
      for (const std::string& key : partKeys) {
        Tally& b = parts[key];
        b.chars += truth.size();
        b.ours += Distance(truth, ours);
        ++b.lines;
      }
      std::string bare, bareOurs;
      for (char c : truth) if (c != ' ') bare += c;
      for (char c : ours) if (c != ' ') bareOurs += c;
      Tally& b = parts["spaces ignored"];
      b.chars += bare.size();
      b.ours += Distance(bare, bareOurs);
      ++b.lines;
      PieceTally line;
      TallyPieces(d, line);
      for (PieceTally* t : {&pieceTally, &pieceParts[partKeys[1]]}) {
        t->glyphs += line.glyphs;
        t->whole += line.whole;
        t->split += line.split;
        t->lost += line.lost;
        t->merged += line.merged;
        t->specks += line.specks;
        t->wrong += line.wrong;
        for (const auto& [pair, n] : line.confusions) t->confusions[pair] += n;
      }
    }
    if (group == show) {
      std::printf("  truth: %s\n  ours:  %s\n  tess:  %s\n", Printable(truth).c_str(),
                  Printable(ours).c_str(), Printable(theirs).c_str());
    }
  };
  struct RaggedLine {
    std::string font;
    int pixels, dpi;
    std::string truth;
    Drawing drawing;
  };
  std::vector<RaggedLine> raggedLines;
  const auto readStart = std::chrono::steady_clock::now();
  ForEachSetting([&](const std::string& family, const std::string& path, int pixels, int dpi) {
    touchFlag = touching && LoadTouchReferences(path, pixels, work) ? 1 : 0;
    keysOf(family, pixels, dpi);
    for (int line = 0; line < repeat; ++line) {
      const std::string words = WordLine(testRandom, kTestWords);
      const std::string label = LabelLine(testRandom, kTestWords);
      const Drawing clean = RenderText(path, pixels, words);
      score("clean", words, clean, {0}, dpi);
      score("labels", label, RenderText(path, pixels, label), {0}, dpi);
      const Drawing ragged = RaggedEdges(clean, testRandom);
      score("ragged", words, ragged, {0}, dpi);
      if (raggedTraining) raggedLines.push_back({path, pixels, dpi, words, ragged});
      score("upright, 4 orientations", words, clean, all, dpi);
      for (int turns = 1; turns <= 3; ++turns) {
        const std::int16_t angle = std::int16_t((360 - 90 * turns) % 360);
        const Drawing turned = TurnClockwise(clean, turns);
        score("turned " + std::to_string(angle), words, turned, {angle}, dpi);
        score("turned " + std::to_string(angle) + ", 4 orientations", words, turned, all, dpi);
      }
    }
  });
  const double readingSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - readStart).count();
  if (raggedTraining) {
    // The set trained further on ragged copies of the training lines, as a user of such scans
    // trains on their own sheets; then the same ragged test lines read again.
    std::mt19937 noise(5403);
    icrTrain(fileId, 1);
    train(1, [&](const Drawing& d) { return RaggedEdges(d, noise); }, everySetting);
    icrTrain(fileId, 0);
    for (const RaggedLine& line : raggedLines) {
      touchFlag = touching && LoadTouchReferences(line.font, line.pixels, work) ? 1 : 0;
      score("ragged, also trained ragged", line.truth, line.drawing, {0}, line.dpi);
    }
  }
  // Clean lines of monospaced faces, read with the set as trained on the clean lines.
  std::mt19937 monoRandom(5404);
  ForEachSettingOf(kMonoFonts, kPoints, kDpis, [&](const std::string& family, const std::string& path, int pixels, int dpi) {
    keysOf(family, pixels, dpi);
    touchFlag = touching && LoadTouchReferences(path, pixels, work) ? 1 : 0;
    for (int line = 0; line < repeat; ++line) {
      const std::string words = WordLine(monoRandom, kTestWords);
      score("monospaced", words, RenderText(path, pixels, words), {0}, dpi);
    }
  });
  // Typewritten lines with strokes broken by the ribbon: the set trained further on broken
  // copies of the training lines of the same faces and sizes, as a user trains on the first lines
  // of such a page, then more lines of those pages read.
  std::mt19937 ribbon(5405);
  const auto typewritten = [](const Setting& each) {
    ForEachSettingOf(kTypewriterFonts, kTypewriterPoints, kTypewriterDpis, each);
  };
  icrTrain(fileId, 1);
  train(4, [&](const Drawing& d) { return BrokenStrokes(d, ribbon); }, typewritten);
  icrTrain(fileId, 0);
  typewritten([&](const std::string& family, const std::string& path, int pixels, int dpi) {
    keysOf(family, pixels, dpi);
    touchFlag = touching && LoadTouchReferences(path, pixels, work) ? 1 : 0;
    for (int line = 0; line < 4 * repeat; ++line) {
      const std::string words = WordLine(monoRandom, kTestWords);
      score("broken strokes, trained broken", words,
            BrokenStrokes(RenderText(path, pixels, words), ribbon), {0}, dpi);
    }
  });
  icrClose(&fileId);
  fs::remove_all(work);

  std::printf("configuration: least size %d px, space size %g, alignment %g %%, at most %d spaces; "
              "touching characters %s\n",
              kLeastSize, Settings(nullptr).spacesize, Settings(nullptr).char_alignment,
              Settings(nullptr).maxSpaces,
              touching ? "split (references of the line's font at its size, jovtext.cfg 2 / 1.4)"
                       : "not split");
  std::printf("training: %d lines, %d pieces verified (%d ignored: unlike the glyph whose turn "
              "it was), %.1f s\n",
              trainingLines, pieces, unlike, trainingSeconds);
  std::printf("%-32s %6s %6s %10s %10s %9s  %-16s\n", "group", "lines", "chars", "ours CER",
              "tess CER", "lines/s", "text read");
  for (const auto& [group, t] : table) {
    const double of = double(std::max<std::size_t>(t.chars, 1));
    std::printf("%-32s %6d %6zu %9.2f%% ", group.c_str(), t.lines, t.chars, 100.0 * t.ours / of);
    if (withTesseract) {
      std::printf("%9.2f%% ", 100.0 * t.theirs / of);
    } else {
      std::printf("%10s ", "-");
    }
    std::printf("%9.1f  %016llx\n", t.lines / std::max(t.seconds, 1e-9),
                static_cast<unsigned long long>(t.digest));
  }
  std::printf("reading and scoring: %.1f s\n", readingSeconds);
  if (!confusions.empty()) {
    std::vector<std::pair<int, std::string>> costliest;
    for (const auto& [edit, n] : edits) costliest.emplace_back(n, edit);
    std::sort(costliest.rbegin(), costliest.rend());
    std::printf("edits in %s (truth>read, _ a space):", confusions.c_str());
    for (std::size_t i = 0; i < costliest.size() && i < 40; ++i) {
      std::printf("%s %s %d", i % 10 == 0 ? "\n " : "", Printable(costliest[i].second).c_str(),
                  costliest[i].first);
    }
    std::printf("\n");
  }
  if (!breakdown.empty()) {
    std::printf("%s, by part:\n", breakdown.c_str());
    for (const auto& [key, t] : parts) {
      std::printf("  %-30s %6d %6zu %9.2f%%\n", key.c_str(), t.lines, t.chars,
                  100.0 * double(t.ours) / double(std::max<std::size_t>(t.chars, 1)));
    }
    const PieceTally& t = pieceTally;
    std::printf("%s, glyphs %d: whole %d (classified wrongly %d, before the strings' case and "
                "period rules), split %d, lost %d; pieces over two glyphs %d, specks taken %d\n",
                breakdown.c_str(), t.glyphs, t.whole, t.wrong, t.split, t.lost, t.merged, t.specks);
    for (const auto& [key, p] : pieceParts) {
      std::printf("  %-6s glyphs %5d: whole %5d (wrongly %4d), split %4d, lost %4d, over two %4d\n",
                  key.c_str(), p.glyphs, p.whole, p.wrong, p.split, p.lost, p.merged);
    }
    std::vector<std::pair<int, std::string>> common;
    for (const auto& [pair, n] : t.confusions) common.push_back({n, pair});
    std::sort(common.rbegin(), common.rend());
    std::printf("  commonest confusions:");
    for (std::size_t i = 0; i < common.size() && i < 24; ++i) {
      std::printf(" %s %d", Printable(common[i].second).c_str(), common[i].first);
    }
    std::printf("\n");
  }
  return 0;
}
