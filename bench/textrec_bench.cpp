// Text recognition next to Tesseract 5 on the same images.
//
//   textrec_bench                       the page benchmark: a 300-dpi page of about 3,000
//                                       characters through the text conversion
//   textrec_bench --make-corpus DIR     writes the corpus: lines of words in five fonts, sizes
//                                       and resolutions, clean, turned, tightly tracked, noisy and
//                                       skewed, each as DIR/<name>.pbm with DIR/<name>.txt
//   textrec_bench --corpus DIR [--train FAMILY] [--words FILE] [--similarity FILE]
//                 [--space-size X] [--least-size-share X] [--split] [--no-tesseract]
//                                       character error rate and time of both on the corpus:
//                                       the ICR font trained on FAMILY (else each image's own
//                                       font), words checked against the dictionary FILE with
//                                       the similarity file, the least character size in parts
//                                       of the text size, touching characters split in every
//                                       line (else only in the tightly tracked ones)
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/text_scoring.h"
#include "raster/textrec/icr_classifier.h"
#include "raster/textrec/icr_font_sets.h"
#include "raster/textrec/text_convert.h"
#include "raster/textrec/text_strings.h"
#include "raster/textrec/touch_split.h"
#include "raster/textrec/word_dictionary.h"
#include "tests/textrec/glyph_raster.h"
#include "tests/textrec/icr_trainer.h"
#include "tests/textrec/touch_fixtures.h"

namespace fs = std::filesystem;

namespace {

const char* const kWords[] = {
    "the",      "of",       "and",       "to",       "in",      "is",     "that",     "for",
    "it",       "as",       "was",       "with",     "be",      "by",     "on",       "not",
    "he",       "this",     "are",       "or",       "his",     "from",   "at",       "which",
    "but",      "have",     "an",        "they",     "you",     "were",   "their",    "one",
    "all",      "we",       "can",       "her",      "has",     "there",  "been",     "if",
    "more",     "when",     "will",      "would",    "who",     "so",     "no",       "drawing",
    "scale",    "north",    "valve",     "pump",     "water",   "main",   "street",   "section",
    "detail",   "plan",     "elevation", "level",    "floor",   "door",   "window",   "steel",
    "concrete", "beam",     "column",    "wall",     "roof",    "sheet",  "revision", "date",
    "checked",  "approved", "project",   "number",   "Title",   "Drawn",  "Scale",    "Sheet",
    "Note",     "Road",     "River",     "Bridge",   "Station", "Tank",   "Line",     "Pipe",
    "cable",    "road",     "survey",    "boundary", "contour", "height", "width",    "length",
    "area",     "volume",   "flow",      "pressure", "gauge",   "meter",  "outlet",   "inlet",
    "junction", "manhole"};
constexpr int kWordCount = int(sizeof kWords / sizeof kWords[0]);

struct FontInfo {
  const char* name;
  const char* family;
};
const FontInfo kFonts[] = {{"dejavusans", "DejaVu Sans"},
                           {"dejavuserif", "DejaVu Serif"},
                           {"dejavumono", "DejaVu Sans Mono"},
                           {"liberationsans", "Liberation Sans"},
                           {"liberationserif", "Liberation Serif"}};

// The references of touching characters: the letters of the corpus's words (at most 50).
const std::string kTouchGlyphs = "abcdefghijklmnopqrstuvwxyzBDLNPRST";

const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string WordLine(std::mt19937& random, int words) {
  std::string line;
  for (int i = 0; i < words; ++i) {
    if (i > 0) line += ' ';
    line += kWords[random() % kWordCount];
  }
  return line;
}

Drawing Skewed(const Drawing& d, double degrees) {
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
  Drawing out = d;
  const int extra = int(std::ceil(std::abs(s) * d.width)) + 2;
  out.height = d.height + extra;
  out.cells.assign(std::size_t(out.width) * std::size_t(out.height), 0);
  const double cx = d.width / 2.0, cy = d.height / 2.0 + extra / 2.0;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const double sx = cx + (x - cx) * c + (y - cy) * s;
      const double sy = d.height / 2.0 - (x - cx) * s + (y - cy) * c;
      const int ix = int(std::lround(sx)), iy = int(std::lround(sy));
      if (ix >= 0 && iy >= 0 && ix < d.width && iy < d.height &&
          d.cells[std::size_t(iy) * std::size_t(d.width) + std::size_t(ix)]) {
        out.at(x, y) = 1;
      }
    }
  }
  return out;
}

void SaltAndPepper(Drawing& d, std::mt19937& random, double share) {
  std::uniform_real_distribution<double> u(0, 1);
  for (auto& cell : d.cells) {
    if (u(random) < share) cell = cell ? 0 : 1;
  }
}

int MakeCorpus(const fs::path& dir) {
  fs::create_directories(dir);
  std::mt19937 random(20261214);
  int images = 0;
  for (const FontInfo& font : kFonts) {
    const std::string path = FontPath(font.family);
    if (path.empty()) {
      std::fprintf(stderr, "%s is not installed; left out\n", font.family);
      continue;
    }
    for (int pt : {8, 10, 12, 14}) {
      for (int dpi : {200, 300, 400}) {
        const int pixels = pt * dpi / 72;
        for (const char* variant :
             {"clean", "rot90", "rot180", "rot270", "tight", "noise", "skew"}) {
          for (int n = 0; n < 2; ++n) {
            const std::string text = WordLine(random, 5);
            const std::string v = variant;
            Drawing d =
                RenderText(path, pixels, text, v == "tight" ? -std::max(1, pixels / 12) : 0);
            if (v == "rot90") d = TurnClockwise(d, 1);
            if (v == "rot180") d = TurnClockwise(d, 2);
            if (v == "rot270") d = TurnClockwise(d, 3);
            if (v == "noise") SaltAndPepper(d, random, 0.005);
            if (v == "skew") d = Skewed(d, 1.0);
            const std::string name = std::string(font.name) + "_" + std::to_string(pt) + "pt_" +
                                     std::to_string(dpi) + "_" + v + "_" + std::to_string(n);
            WritePbm(d, (dir / (name + ".pbm")).string());
            std::ofstream(dir / (name + ".txt")) << text << "\n";
            ++images;
          }
        }
      }
    }
  }
  std::printf("%d images in %s\n", images, dir.c_str());
  return 0;
}

// The pixel sizes of the corpus: 8 to 14 pt at 200, 300 and 400 dpi.
std::vector<int> TrainingSizes() {
  std::vector<int> sizes;
  for (int pt : {8, 10, 12, 14}) {
    for (int dpi : {200, 300, 400}) sizes.push_back(pt * dpi / 72);
  }
  return sizes;
}

// How the corpus is read: the font trained (each image's own when null), the word check's
// dictionary and similarity file (no check without a dictionary), the space size, and whether
// touching characters are split in every line or only in the tightly tracked ones.
struct ReadingOptions {
  const char* trainFamily = nullptr;
  std::string words;
  std::string similarity;
  double spaceSize = 0.5;
  bool splitEveryLine = false;
  bool withTesseract = true;
  // The smallest character read, in parts of the text's pixel size (at least 2 pixels): as a
  // user sets the least text height, so that the dots of i and j and specks of noise are left
  // out.
  double leastSizeShare = 0.25;
};
ReadingOptions options;

std::string recognised;
int touchFlag = 0;
int minimumSize = 2;
void Collect(int count, char** strings, double*, geoPoint*, int, int) {
  for (int i = 0; i < count; ++i) {
    if (!recognised.empty()) recognised += ' ';
    recognised += strings[i];
  }
}
int Accept(int, char*, int, double*, double*, int, TextCanvasDraw, TextCanvasDraw, int*) {
  return 1;
}

reditTextConvert Settings() {
  reditTextConvert r{};
  r.char_alignment = 20;
  r.spacesize = options.spaceSize;
  r.recogthresh = 100;
  r.callback = reinterpret_cast<ReditTextCallback>(Collect);
  r.maxSpaces = 3;
  r.minCharSize = minimumSize;
  r.maxCharSize = 400;
  r.ptrVerifyFunction = reinterpret_cast<ReditTextCallback>(Accept);
  r.touchflag = touchFlag;
  // Only words the similarity file makes (nearly) free to reach are corrected.
  r.wordflag = options.words.empty() ? 0 : 1;
  r.wordlowsim = 95;
  r.wordhighsim = 95;
  return r;
}

std::string Recognise(const Drawing& d) {
  recognised.clear();
  TPicture* p = ToPicture(d);
  reditTextConvert r = Settings();
  textConvert(p, &r);
  FreeTPicture(p);
  return recognised;
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Tesseract's reading of the image and its time, kept beside the image (as .tesseract) so that
// further runs over the corpus reuse them.
std::string Tesseract(const fs::path& image, int dpi, double* seconds) {
  const fs::path kept = fs::path(image).replace_extension(".tesseract");
  if (std::ifstream in{kept}; in >> *seconds) {
    in.get();
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  // The name goes to the shell between single quotes, so a name holding one is not read.
  if (image.string().find('\'') != std::string::npos) return {};
  // One thread: its thread pool only slows single lines down on a busy machine.
  const std::string command = "OMP_THREAD_LIMIT=1 tesseract '" + image.string() +
                              "' stdout --psm 7 -l eng --dpi " + std::to_string(dpi) +
                              " 2>/dev/null";
  const auto start = std::chrono::steady_clock::now();
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ofstream(kept) << *seconds << "\n" << out;
  return out;
}

struct Tally {
  std::size_t chars = 0, ourErrors = 0, theirErrors = 0;
  std::size_t words = 0, ourWordErrors = 0, theirWordErrors = 0;
  double ourSeconds = 0, theirSeconds = 0;
  int images = 0;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int EvaluateCorpus(const fs::path& dir) {
  const std::int16_t angles[] = {0, 90, 180, 270};
  std::map<std::string, Tally> table;
  // Fonts and references of this run alone: runs side by side must not share them.
  const fs::path work =
      fs::temp_directory_path() / ("textrec_corpus_fonts_" + std::to_string(getpid()));
  fs::create_directories(work);
  std::vector<fs::path> images;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() == ".pbm") images.push_back(e.path());
  }
  std::sort(images.begin(), images.end());
  const bool withTesseract =
      options.withTesseract && std::system("tesseract --version >/dev/null 2>&1") == 0;
  if (!options.words.empty()) {
    std::string name = options.words;
    char* names[] = {name.data()};
    int flags[1] = {0};
    if (textWordInit(1, names, flags, -1,
                     options.similarity.empty() ? nullptr : options.similarity.c_str()) != 0) {
      std::fprintf(stderr, "%s cannot be read\n", name.c_str());
      return 1;
    }
  }
  for (const FontInfo& font : kFonts) {
    const std::string trainFamily =
        options.trainFamily != nullptr ? options.trainFamily : font.family;
    // Turned lines are read with the glyphs also trained at every quarter turn.
    for (const bool turned : {false, true}) {
      const std::string fontFile =
          (work / (std::string(font.name) + (turned ? "_turned" : "") + ".icr")).string();
      if (FontPath(trainFamily.c_str()).empty() ||
          !TrainIcrFontFile(FontPath(trainFamily.c_str()), TrainingSizes(), kAlphabet, turned,
                            fontFile)) {
        continue;
      }
      int id = 0, chars = 0, detail = 0;
      icrOpen(fontFile.c_str(), &id, &chars, &detail);
      for (const fs::path& image : images) {
        const std::string stem = image.stem().string();
        if (stem.rfind(std::string(font.name) + "_", 0) != 0) continue;
        std::istringstream parts(stem);
        std::string fontName, pt, dpi, variant;
        std::getline(parts, fontName, '_');
        std::getline(parts, pt, '_');
        std::getline(parts, dpi, '_');
        std::getline(parts, variant, '_');
        if ((variant.rfind("rot", 0) == 0) != turned) continue;
        icrInit(angles, variant.rfind("rot", 0) == 0 ? 4 : 1);
        std::ifstream truthFile(fs::path(image).replace_extension(".txt"));
        std::string truth;
        std::getline(truthFile, truth);
        truth = Normalised(truth);
        const Drawing d = ReadPbm(image.string());
        const std::string srf = (work / "jovtext.srf").string();
        const int pixels = std::stoi(pt) * std::stoi(dpi) / 72;
        minimumSize = std::max(2, int(pixels * options.leastSizeShare));
        // References of touching characters drawn from the image's font at its size.
        const bool references =
            (variant == "tight" || options.splitEveryLine) &&
            WriteSrfFile(FontPath(font.family), pixels, kTouchGlyphs, srf) &&
            textTouchInit(nullptr, srf.c_str()) == 0;
        touchFlag = references && options.splitEveryLine ? 1 : 0;
        auto start = std::chrono::steady_clock::now();
        const std::string ours = Normalised(Recognise(d));
        const double ourTime = Seconds(start);
        std::string theirs;
        double theirTime = 0;
        if (withTesseract) theirs = Normalised(Tesseract(image, std::stoi(dpi), &theirTime));
        if (std::getenv("TEXTREC_SHOW") != nullptr && variant == std::getenv("TEXTREC_SHOW")) {
          std::printf("%s\n  truth: %s\n  ours:  %s\n  tess:  %s\n", stem.c_str(), truth.c_str(),
                      ours.c_str(), theirs.c_str());
        }
        // Tightly tracked lines are read again with touching characters split against
        // references drawn from the same font at the same size.
        std::string split;
        double splitTime = 0;
        if (variant == "tight" && references && !options.splitEveryLine) {
          touchFlag = 1;
          const auto splitStart = std::chrono::steady_clock::now();
          split = Normalised(Recognise(d));
          splitTime = Seconds(splitStart);
        }
        touchFlag = 0;
        textTouchInit(nullptr, nullptr);
        const auto count = [&](const std::string& key, const std::string& read, double seconds) {
          Tally& t = table[key];
          t.chars += truth.size();
          t.ourErrors += Distance(truth, read);
          t.theirErrors += Distance(truth, theirs);
          t.words += Words(truth).size();
          t.ourWordErrors += Distance(Words(truth), Words(read));
          t.theirWordErrors += Distance(Words(truth), Words(theirs));
          t.ourSeconds += seconds;
          t.theirSeconds += theirTime;
          ++t.images;
        };
        if (!split.empty()) {
          count("tight+touch " + dpi + "dpi", split, splitTime);
          count("all tight+touch", split, splitTime);
        }
        count(variant + " " + dpi + "dpi", ours, ourTime);
        count("all " + variant, ours, ourTime);
        if (variant == "clean" && dpi == "300" && (pt == "10pt" || pt == "12pt")) {
          count("GOAL clean 10-12pt 300dpi", ours, ourTime);
        }
      }
      icrClose(&id);
    }
  }
  std::printf("%-28s %6s %6s %9s %9s %9s %9s  %s\n", "variant", "images", "chars", "our CER",
              "tess CER", "our WER", "tess WER", "ms/image ours / tess");
  const auto rate = [](std::size_t errors, std::size_t of) {
    return 100.0 * double(errors) / double(std::max<std::size_t>(of, 1));
  };
  for (const auto& [key, t] : table) {
    std::printf("%-28s %6d %6zu %8.2f%% %8.2f%% %8.2f%% %8.2f%%  %.1f / %.1f\n", key.c_str(),
                t.images, t.chars, rate(t.ourErrors, t.chars),
                withTesseract ? rate(t.theirErrors, t.chars) : -1.0,
                rate(t.ourWordErrors, t.words),
                withTesseract ? rate(t.theirWordErrors, t.words) : -1.0,
                1000 * t.ourSeconds / std::max(t.images, 1),
                1000 * t.theirSeconds / std::max(t.images, 1));
  }
  fs::remove_all(work);
  return 0;
}

// The page: 60 lines of words in DejaVu Sans at 10 pt and 300 dpi, about 3,000 characters.
struct Page {
  Drawing drawing;
  std::size_t characters = 0;
  fs::path pbm;
};

const Page& ThePage() {
  static Page page = [] {
    Page p;
    const std::string font = FontPath("DejaVu Sans");
    std::mt19937 random(7);
    const int pixels = 10 * 300 / 72;
    std::vector<Drawing> lines;
    int width = 0;
    for (int i = 0; i < 60; ++i) {
      const std::string text = WordLine(random, 9);
      for (char c : text) p.characters += c != ' ' ? 1 : 0;
      lines.push_back(RenderText(font, pixels, text, 0, 4));
      width = std::max(width, lines.back().width);
    }
    p.drawing.width = width;
    for (const Drawing& l : lines) p.drawing.height += l.height;
    p.drawing.cells.assign(std::size_t(p.drawing.width) * std::size_t(p.drawing.height), 0);
    int top = 0;
    for (const Drawing& l : lines) {
      for (int y = 0; y < l.height; ++y) {
        for (int x = 0; x < l.width; ++x) {
          p.drawing.at(x, top + y) =
              l.cells[std::size_t(y) * std::size_t(l.width) + std::size_t(x)];
        }
      }
      top += l.height;
    }
    p.pbm = fs::temp_directory_path() / "textrec_bench_page.pbm";
    WritePbm(p.drawing, p.pbm.string());
    const std::string file = (fs::temp_directory_path() / "textrec_bench.icr").string();
    TrainIcrFontFile(font, {10 * 300 / 72}, kAlphabet, false, file);
    int id = 0, chars = 0, detail = 0;
    icrOpen(file.c_str(), &id, &chars, &detail);
    const std::int16_t angles[] = {0};
    icrInit(angles, 1);
    return p;
  }();
  return page;
}

void BM_ConvertPage(benchmark::State& state) {
  const Page& page = ThePage();
  const std::string dictionary = (fs::temp_directory_path() / "textrec_bench_words.txt").string();
  {
    std::ofstream out(dictionary);
    for (const char* w : kWords) out << w << "\n";
  }
  std::string name = dictionary;
  char* names[] = {name.data()};
  int flags[1];
  textWordInit(state.range(0) != 0 ? 1 : 0, names, flags, -1, nullptr);
  reditTextConvert r = Settings();
  r.wordflag = state.range(0) != 0 ? 1 : 0;
  r.wordlowsim = 40;
  r.wordhighsim = 60;
  for (auto _ : state) {
    recognised.clear();
    TPicture* p = ToPicture(page.drawing);
    textConvert(p, &r);
    FreeTPicture(p);
  }
  // Time per 1,000 characters: the time per iteration divided by characters / 1,000.
  state.counters["characters"] = double(page.characters);
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
  textWordInit(0, nullptr, nullptr, -1, nullptr);
}
BENCHMARK(BM_ConvertPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The string building of the page alone (ordering passes and assembly), on the characters the
// finder gives, each recognised as "x" at its own size: its share of the whole run.
void BM_PageStringBuilding(benchmark::State& state) {
  const Page& page = ThePage();
  TPicture* p = ToPicture(page.drawing);
  TextChar* list = nullptr;
  textFindCharacters(p, &list);
  FreeTPicture(p);
  std::vector<TextItem> items;
  for (TextChar* c = list; c != nullptr; c = c->next) {
    const TextBox b = textCharacterBox(*c);
    TextItem item{c, {}, 0};
    item.result.id[0] = 'x';
    item.result.size = std::max(1, std::max(b.xmax - b.xmin, b.ymax - b.ymin));
    item.result.height = std::max(1, b.ymax - b.ymin);
    items.push_back(item);
  }
  const TextStringSettings settings{20, 0.5, 3, 0, 0, 0, nullptr};
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<TextItem> work = items;  // every run starts from the finder's order
    state.ResumeTiming();
    TextStrings strings;
    textBuildStrings(work.data(), std::uint32_t(work.size()), 0, settings, &strings);
    textFreeStrings(&strings);
  }
  textFreeCharacters(list);
}
BENCHMARK(BM_PageStringBuilding)->Unit(benchmark::kMillisecond);

void BM_TesseractPage(benchmark::State& state) {
  const Page& page = ThePage();
  if (std::system("tesseract --version >/dev/null 2>&1") != 0) {
    state.SkipWithError("tesseract is not installed");
    return;
  }
  const std::string command = "OMP_THREAD_LIMIT=1 tesseract '" + page.pbm.string() +
                              "' stdout --psm 6 -l eng --dpi 300 >/dev/null 2>&1";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
  // Time per 1,000 characters: the time per iteration divided by characters / 1,000.
  state.counters["characters"] = double(page.characters);
}
BENCHMARK(BM_TesseractPage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--make-corpus") == 0) return MakeCorpus(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "--corpus") == 0) {
    for (int i = 3; i < argc; ++i) {
      const std::string a = argv[i];
      const bool valued = i + 1 < argc;
      if (a == "--train" && valued) {
        options.trainFamily = argv[++i];
      } else if (a == "--words" && valued) {
        options.words = argv[++i];
      } else if (a == "--similarity" && valued) {
        options.similarity = argv[++i];
      } else if (a == "--space-size" && valued) {
        options.spaceSize = std::atof(argv[++i]);
      } else if (a == "--least-size-share" && valued) {
        options.leastSizeShare = std::atof(argv[++i]);
      } else if (a == "--split") {
        options.splitEveryLine = true;
      } else if (a == "--no-tesseract") {
        options.withTesseract = false;
      } else {
        std::fprintf(stderr, "unknown option %s\n", a.c_str());
        return 2;
      }
    }
    return EvaluateCorpus(argv[2]);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
