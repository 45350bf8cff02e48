// The fast paths (tile transposes and quarter turns, shifted row reads and shear passes, halving
// and doubling in the scaler, booleans of tile with tile) against plain models and against the
// general paths, bit for bit, on random pictures and on the two shared benchmark pages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "raster/picture/bitmap_scale_tables.h"
#include "raster/picture/booleans.h"
#include "raster/picture/mirror.h"
#include "raster/picture/quarter_turn.h"
#include "raster/picture/row_access.h"
#include "raster/picture/row_slots.h"
#include "raster/picture/scale.h"
#include "raster/picture/shear.h"
#include "raster/picture/sline.h"
#include "raster/picture/tile_kernels.h"
#include "raster/picture/scratch_heap.h"
#include "tests/support/picture_model.h"

namespace picture_word_paths_test {

namespace {

// ---- Plain models ----

int WordPixel(const std::uint32_t* words, std::int64_t x) {
  return (SwapBytes32(words[x / 32]) >> (31 - x % 32)) & 1;
}

std::vector<std::uint32_t> RowWords(TPicture* picture, std::uint32_t row, std::uint32_t words) {
  std::vector<std::uint32_t> out(words, 0);
  GetRowWordsTPicture(picture, row, 0, picture->columns - 1, nullptr, out.data());
  return out;
}

BitPicture Transposed(const BitPicture& p) {
  BitPicture t(p.columns, p.rows);
  for (std::uint32_t y = 0; y < p.rows; ++y)
    for (std::uint32_t x = 0; x < p.columns; ++x) t.set(y, x, p.at(x, y));
  return t;
}

// Row factor 1 / n: output pixel (x, y) ORs source rows n y .. n y + n (the row at the step
// boundary included) and columns 2x, 2x + 1 (even widths); one white row and column more.
BitPicture Halved(const BitPicture& p, std::uint32_t n) {
  BitPicture h(std::uint32_t(double(p.rows) / n + 1), p.columns / 2 + 1);
  for (std::uint32_t y = 0; n * y < p.rows; ++y)
    for (std::uint32_t r = n * y; r <= n * y + n && r < p.rows; ++r)
      for (std::uint32_t x = 0; x < p.columns; ++x)
        if (p.at(x, r)) h.set(x / 2, y, 1);
  return h;
}

// Row factor m (1 or 2), column factor 2.
BitPicture Doubled(const BitPicture& p, std::uint32_t m) {
  BitPicture d(m * p.rows + 1, 2 * p.columns + 1);
  for (std::uint32_t y = 0; y < m * p.rows; ++y)
    for (std::uint32_t x = 0; x < 2 * p.columns; ++x) d.set(x, y, p.at(x / 2, y / m));
  return d;
}

// The row read moved by shift pixels, from its unshifted words, as the shifted read promises:
// word 0 holds shifted column max(0, shift) .. and every word of the span is written.
void ExpectShiftedReadMatches(TPicture* picture, std::uint32_t row, std::int32_t shift) {
  const std::uint32_t last = picture->columns - 1;
  const std::uint32_t sourceWords = (picture->columns + 31) / 32;
  const std::vector<std::uint32_t> source = RowWords(picture, row, sourceWords);
  const std::uint32_t first = shift < 0 ? std::uint32_t(-shift) : 0;
  if (first > last) return;
  const std::uint32_t shiftedFirst = first + shift, shiftedLast = last + shift;
  const std::uint32_t position = shiftedFirst / 32;
  const std::uint32_t count = shiftedLast / 32 - position + 1;
  std::vector<std::uint32_t> expected(count, 0), got(count + 1, 0xA5A5A5A5u);
  for (std::uint32_t x = first; x <= last; ++x) {
    if (!WordPixel(source.data(), x)) continue;
    const std::uint32_t to = x + shift - position * 32;
    expected[to / 32] |= SwapBytes32(0x80000000u >> (to % 32));
  }
  std::vector<ByteOffsetList> list(count + 1);
  GetShiftedRowWordsTPicture(picture, row, 0, last, list.data(), got.data(), shift);
  ASSERT_EQ(std::vector<std::uint32_t>(got.begin(), got.begin() + count), expected)
      << "row " << row << " shift " << shift;
  EXPECT_EQ(got[count], 0xA5A5A5A5u) << "written past the span";
  std::size_t n = 0;
  for (std::uint32_t k = 0; k < count; ++k)
    if (expected[k] != 0) {
      ASSERT_EQ(list[n++], ByteOffsetList(4 * k));
    }
  EXPECT_EQ(list[n], -1);
}

// The shear pass row by row through the row access functions: each row read moved by its move
// modulo 32 and written from tile column move / 32.
TPicture* RowWiseShear(TPicture* picture, double factor, bool fromBottom) {
  const std::uint32_t rows = picture->rows, columns = picture->columns;
  auto move = [factor](std::uint32_t k) { return std::uint32_t(std::int32_t(double(k) * factor + 0.5)); };
  TPicture* result = AllocTPicture(rows, columns + (rows == 0 ? 0 : move(rows - 1)) + 32);
  const std::int32_t words = std::int32_t((columns + 31) / 32) + 1;
  std::vector<std::uint32_t> string(std::size_t(words) + 1);
  for (std::uint32_t k = 0; k < rows; ++k) {
    const std::uint32_t y = fromBottom ? rows - 1 - k : k;
    std::fill(string.begin(), string.end(), 0u);
    GetShiftedRowWordsTPicture(picture, y, 0, columns - 1, nullptr, string.data(),
                               std::int32_t(move(k) % 32));
    PutRowWordsTPicture(result, y, move(k) / 32, string.data(), words);
  }
  return result;
}

// Same size, same kind of slot everywhere and the same words in every tile.
void ExpectSameSlotsAndWords(TPicture* got, TPicture* expected, const std::string& what) {
  ASSERT_EQ(got->rows, expected->rows) << what;
  ASSERT_EQ(got->columns, expected->columns) << what;
  const TileSlot* a = TPictureSlots(got);
  const TileSlot* b = TPictureSlots(expected);
  for (std::uint32_t i = 0; i < got->tileCount; ++i) {
    ASSERT_EQ(SlotIsTile(a[i]), SlotIsTile(b[i])) << what << ", slot " << i;
    if (SlotIsTile(a[i])) {
      ASSERT_EQ(std::memcmp(SlotTile(a[i]), SlotTile(b[i]), sizeof(Tile)), 0) << what << ", slot " << i;
    } else {
      ASSERT_EQ(SlotValue(a[i]), SlotValue(b[i])) << what << ", slot " << i;
    }
  }
}

void ExpectShearPassesMatchRowWise(TPicture* picture, const std::string& what) {
  for (const double factor : {0.0, 0.0122, 0.2493, 0.4695, 1.0}) {
    for (const bool fromBottom : {false, true}) {
      TPicture* got = fromBottom ? ShearBackwardTPicture(picture, factor, 1)
                                 : ShearForwardTPicture(picture, factor, 1);
      ASSERT_NE(got, nullptr);
      TPicture* expected = RowWiseShear(picture, factor, fromBottom);
      ExpectSameSlotsAndWords(got, expected,
                              what + " factor " + std::to_string(factor) + (fromBottom ? " up" : " down"));
      FreeTPicture(expected);
      FreeTPicture(got);
    }
  }
}

// ---- Random pictures against the models ----

// The three transposing kernels against the bit-by-bit transpose of the source (its rows
// reversed first, or the result's rows reversed after).
TEST(WordPathsTest, TileTransposesMatchBitByBitTransposes) {
  struct Kernel {
    void (*run)(const Tile*, Tile*);
    bool reverseSource, reverseTarget;
  };
  std::mt19937 random(15);
  for (const Kernel kernel : {Kernel{TransposeTile, false, false},
                              Kernel{ReverseRowsAndTransposeTile, true, false},
                              Kernel{TransposeAndReverseRowsTile, false, true}}) {
    for (int round = 0; round < 1000; ++round) {
      Tile source, got, expected;
      const int density = round % 5;  // white, sparse .. black
      for (auto& w : source.words) {
        w = density == 0 ? 0 : density == 4 ? ~0u : std::uint32_t(random());
        if (density == 1) w &= std::uint32_t(random()) & std::uint32_t(random());
      }
      for (int k = 0; k < 32; ++k) {
        expected.words[k] = std::uint32_t(random());
        got.words[k] = expected.words[k];  // the transpose is ORed into what the target holds
      }
      for (std::uint32_t y = 0; y < 32; ++y)
        for (std::uint32_t x = 0; x < 32; ++x) {
          const std::uint32_t from = kernel.reverseSource ? 31 - y : y;
          const std::uint32_t to = kernel.reverseTarget ? 31 - x : x;
          if (TileWordPixel(source.words[from], x))
            expected.words[to] = TileWordWithPixel(expected.words[to], y, 1);
        }
      kernel.run(&source, &got);
      ASSERT_EQ(std::memcmp(&got, &expected, sizeof(Tile)), 0) << "round " << round;
    }
  }
}

TEST(WordPathsTest, RandomPicturesTransposeShiftAndScaleAsTheModels) {
  std::mt19937 random(1515);
  RastScratchScope scratch;
  for (const auto& [rows, columns] : {std::pair{1u, 1u}, {31u, 33u}, {64u, 64u}, {70u, 130u},
                                      {97u, 250u}, {128u, 31u}, {45u, 96u}}) {
    const BitPicture model = RandomBlockPicture(rows, columns, random);
    TPicture* picture = MakePicture(model);

    TPicture* turned = CopyTPicture(picture);
    ASSERT_EQ(MirrorDiagonalTPicture(turned), 1);
    EXPECT_EQ(ReadPixels(turned), Transposed(model)) << rows << " x " << columns;
    FreeTPicture(turned);

    for (std::uint32_t row = 0; row < rows; ++row)
      for (std::int32_t shift : {-70, -33, -32, -5, -1, 1, 7, 31, 32, 45, 64, 100}) {
        ExpectShiftedReadMatches(picture, row, shift);
      }
    ExpectShearPassesMatchRowWise(picture, std::to_string(rows) + " x " + std::to_string(columns));

    // Both ways by tiles (row factors 1/2 and 2), by rows (1/4 and 1).
    for (std::uint32_t n : {2u, 4u}) {
      if (columns % 2 != 0) break;
      TPicture* halved = ScaleTPicture(picture, 1.0 / n, 0.5, 1);
      ASSERT_NE(halved, nullptr);
      EXPECT_EQ(ReadPixels(halved), Halved(model, n)) << rows << " x " << columns << " / " << n;
      FreeTPicture(halved);
    }
    for (std::uint32_t m : {1u, 2u}) {
      TPicture* doubled = ScaleTPicture(picture, m, 2, 1);
      ASSERT_NE(doubled, nullptr);
      EXPECT_EQ(ReadPixels(doubled), Doubled(model, m)) << rows << " x " << columns << " x " << m;
      FreeTPicture(doubled);
    }
    FreeTPicture(picture);
  }
}

// ---- The shared pages against the general paths ----

// The folder holding esize.pbm and letter.pbm: JOV_PAGES_DIR, the benchmarks' folder, or one
// made here by building and running the shared page generator; empty when none can be had.
// Several test processes may ask at once (ctest -j): each generates into a folder of its own and
// renames it into place whole, so no process ever reads a page another is still writing.
std::string PagesFolder() {
  auto holds = [](const std::string& folder) {
    return access((folder + "/esize.pbm").c_str(), R_OK) == 0 &&
           access((folder + "/letter.pbm").c_str(), R_OK) == 0;
  };
  if (const char* given = std::getenv("JOV_PAGES_DIR")) return holds(given) ? given : "";
  const std::string folder = "/tmp/jov-test-pages";
  for (const std::string& made : {std::string("/tmp/jov-bench-pages"), folder})
    if (holds(made)) return made;
  char work[] = "/tmp/jov-test-pages.XXXXXX";
  if (mkdtemp(work) == nullptr) return "";
  const std::string own = work;
  const std::string source = std::string(JOV_SHARED_DIR) + "/pages/gen_pages.c";
  const std::string build = "cc -O2 -ffp-contract=off -o " + own + "/gen_pages " + source +
                            " -lm 2>/dev/null && " + own + "/gen_pages " + own + " > /dev/null";
  const bool made = std::system(build.c_str()) == 0 && holds(own);
  // Another process that finished first keeps its folder; this one's copy goes.
  std::error_code ignored;
  if (!made || std::rename(own.c_str(), folder.c_str()) != 0) std::filesystem::remove_all(own, ignored);
  return holds(folder) ? folder : "";
}

// A raw PBM page straight into tiles: a PBM row's bytes are tile-word bytes already.
TPicture* ReadPage(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  std::uint32_t columns = 0, rows = 0;
  in >> magic >> columns >> rows;
  in.get();
  if (magic != "P4" || columns == 0 || rows == 0) return nullptr;
  const std::size_t rowBytes = (columns + 7) / 8;
  std::vector<std::uint8_t> bytes(rowBytes * rows);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) return nullptr;
  TPicture* picture = AllocTPicture(rows, columns);
  for (std::uint32_t i = 0; i < picture->tileRows; ++i) {
    for (std::uint32_t j = 0; j < picture->tileColumns; ++j) {
      Tile block{};
      std::uint32_t any = 0, all = ~0u;
      for (std::uint32_t k = 0; k < 32; ++k) {
        const std::uint32_t y = i * 32 + k;
        if (y < rows) {
          const std::size_t at = std::size_t(j) * 4;
          std::memcpy(&block.words[k], &bytes[y * rowBytes + at], std::min<std::size_t>(4, rowBytes - at));
        }
        any |= block.words[k];
        all &= block.words[k];
      }
      TileSlot slot = any == 0 ? kWhiteSlot : all == ~0u ? kBlackSlot : 0;
      if (slot == 0) {
        Tile* tile = GetTPictureTile(picture);
        *tile = block;
        slot = TileAsSlot(tile);
      }
      picture->rowDirectory[i][j] = slot;
    }
  }
  return picture;
}

class SharedPagesTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SharedPagesTest, WordPathsMatchTheGeneralPaths) {
  const std::string folder = PagesFolder();
  if (folder.empty()) GTEST_SKIP() << "the shared pages cannot be made (no C compiler or no "
                                   << JOV_SHARED_DIR << "/pages/gen_pages.c)";
  RastScratchScope scratch;
  TPicture* page = ReadPage(folder + "/" + GetParam() + ".pbm");
  ASSERT_NE(page, nullptr);
  const std::uint32_t rows = page->rows, columns = page->columns;
  const std::uint32_t step = rows > 4000 ? 97 : 13;  // rows sampled on the large page

  // Transpose: every tile against the bit-by-bit model.
  const TileSlot* slots = TPictureSlots(page);
  for (std::uint32_t i = 0; i < page->tileCount; ++i) {
    if (!SlotIsTile(slots[i])) continue;
    const Tile* source = SlotTile(slots[i]);
    Tile got{}, expected{};
    for (std::uint32_t y = 0; y < 32; ++y)
      for (std::uint32_t x = 0; x < 32; ++x)
        if (TileWordPixel(source->words[y], x))
          expected.words[x] = TileWordWithPixel(expected.words[x], y, 1);
    TransposeTile(source, &got);
    ASSERT_EQ(std::memcmp(&got, &expected, sizeof(Tile)), 0) << "tile " << i;
  }

  // Shifted reads of the shear passes.
  for (std::uint32_t row = 0; row < rows; row += step)
    for (std::int32_t shift : {-45, -1, 1, 13, 32, 211})
      ExpectShiftedReadMatches(page, row, shift);

  ExpectShearPassesMatchRowWise(page, GetParam());

  // Booleans with a second page (the page sheared a little: the same kind of content, moved)
  // against the word-by-word model, over every row word of every slot.
  TPicture* other = ShearForwardTPicture(page, 0.0122, 1);
  ASSERT_NE(other, nullptr);
  struct Boolean {
    int (*run)(TPicture*, TPicture*, int);
    std::uint32_t (*word)(std::uint32_t, std::uint32_t);
  };
  for (const Boolean boolean :
       {Boolean{TPictureOrTPicture, [](std::uint32_t a, std::uint32_t b) { return a | b; }},
        Boolean{TPictureAndTPicture, [](std::uint32_t a, std::uint32_t b) { return a & b; }},
        Boolean{TPictureXorTPicture, [](std::uint32_t a, std::uint32_t b) { return a ^ b; }},
        Boolean{TPictureAndNotTPicture, [](std::uint32_t a, std::uint32_t b) { return a & ~b; }}}) {
    TPicture* combined = CopyTPicture(page);
    ASSERT_EQ(boolean.run(combined, other, 0), 1);
    for (std::uint32_t i = 0; i < page->tileRows; ++i)
      for (std::uint32_t j = 0; j < page->tileColumns; ++j)
        for (std::uint32_t k = 0; k < 32; ++k)
          ASSERT_EQ(SlotRowWord(combined->rowDirectory[i][j], k),
                    boolean.word(SlotRowWord(page->rowDirectory[i][j], k),
                                 SlotRowWord(other->rowDirectory[i][j], k)))
              << "tile " << i << ", " << j << " row " << k;
    FreeTPicture(combined);
  }
  FreeTPicture(other);

  // Quarter turns against the row mirror and the transpose done one after the other.
  for (const bool quarter : {true, false}) {
    TPicture* got = CopyTPicture(page);
    TPicture* expected = CopyTPicture(page);
    ASSERT_EQ((quarter ? Rotate90TPicture : Rotate270TPicture)(got), 1);
    if (quarter) {
      ASSERT_EQ(MirrorHorizontalTPicture(expected), 1);
    }
    ASSERT_EQ(MirrorDiagonalTPicture(expected), 1);
    if (!quarter) {
      ASSERT_EQ(MirrorHorizontalTPicture(expected), 1);
    }
    ExpectSameSlotsAndWords(got, expected, quarter ? "quarter turn" : "three quarters");
    FreeTPicture(expected);
    FreeTPicture(got);
  }

  // Halving against the byte-table reducer of the same band words.
  const std::uint32_t sourceWords = (columns + 31) / 32;
  TPicture* halved = ScaleTPicture(page, 0.5, 0.5, 1);
  ASSERT_NE(halved, nullptr);
  ASSERT_EQ(BuildBitmapScaleTables(0, std::int32_t(columns - 1), 0, std::int32_t(columns / 2 - 1)), 1);
  for (std::uint32_t y = 0; 2 * y < rows; y += step / 2 + 1) {
    std::vector<std::uint32_t> band(sourceWords, 0), expected(halved->tileColumns + 2, 0);
    std::vector<ByteOffsetList> list(sourceWords + 1);
    GetBandWordsTPicture(page, 2 * y, std::min(2 * y + 2, rows - 1), 0, columns - 1, list.data(),
                         band.data());
    ScaleDownBitmapString(band.data(), list.data(), expected.data());
    expected.resize(halved->tileColumns);
    ASSERT_EQ(RowWords(halved, y, halved->tileColumns), expected) << "halved row " << y;
  }
  FreeTPicture(halved);

  // Doubling against the scaled run lists.
  TPicture* doubled = ScaleTPicture(page, 2, 2, 1);
  ASSERT_NE(doubled, nullptr);
  std::int32_t* runs = alloc_sline(columns);
  std::int32_t* got = alloc_sline(doubled->columns);
  for (std::uint32_t y = 0; y < rows; y += step) {
    GetSlineTPicture(page, y, runs, 0, columns - 1, nullptr);
    for (std::int32_t* run = runs; run[0] != kSlineEnd; ++run) *run *= 2;
    for (std::uint32_t copy : {2 * y, 2 * y + 1}) {
      GetSlineTPicture(doubled, copy, got, 0, doubled->columns - 1, nullptr);
      std::int32_t n = 0;
      while (runs[n] != kSlineEnd) {
        ASSERT_EQ(got[n], runs[n]) << "doubled row " << copy;
        ++n;
      }
      ASSERT_EQ(got[n], kSlineEnd) << "doubled row " << copy;
    }
  }
  free_sline(got);
  free_sline(runs);
  FreeTPicture(doubled);
  FreeTPicture(page);
}

INSTANTIATE_TEST_SUITE_P(Pages, SharedPagesTest, ::testing::Values("letter", "esize"));

}  // namespace

}  // namespace picture_word_paths_test
