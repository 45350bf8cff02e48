/*
 * Checks the row, column and band access of a tiled TPicture by comparing it with a plain
 * BitPicture model. Randomised tests apply the same write to both and compare the pixels read
 * back, while the Model helpers build what a reader should return; edge-case tests use worked
 * numbers and look into the slots. A slot holds a white marker, a black marker or a tile address,
 * plus a journal mark, and a tile has 32 words of 32 pixels. Run ends are exclusive and a pair of
 * -1 closes the list, slices and read spans include their last column, and offset lists end with a
 * single -1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <random>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/picture/row_access.h"
#include "raster/picture/sline.h"
#include "raster/picture/rast_error.h"
#include "tests/support/picture_model.h"

namespace picture_row_access_test {

namespace {

using Runs = std::vector<std::int32_t>;
using Words = std::vector<std::uint32_t>;

constexpr std::uint32_t kOnes = 0xFFFFFFFFu;

// The black runs of columns first .. last of a model row, ended by the end pair.
Runs ModelRuns(const BitPicture& model, std::uint32_t row, std::uint32_t first, std::uint32_t last) {
  Runs runs;
  bool open = false;
  for (std::uint32_t x = first; x <= last; ++x) {
    bool black = model.at(x, row) != 0;
    // A border is recorded wherever the colour changes, so starts and exclusive ends come out
    // alternately. Pixels white, black, black, white over columns 0 .. 3 give 1, 3 and then the
    // end pair.
    if (black != open) runs.push_back(std::int32_t(x));
    open = black;
  }
  // A run still open at the end of the span has met no white pixel to close it, so it is closed
  // one past the last column, even if the row goes on black beyond it.
  if (open) runs.push_back(std::int32_t(last) + 1);
  runs.push_back(-1);
  runs.push_back(-1);
  return runs;
}

// The model row as tile words, one per tile column; padding white.
Words ModelWords(const BitPicture& model, std::uint32_t row) {
  // Rounding up gives a partly used last tile column its own word: 45 columns need (45 + 31) / 32
  // = 2 words, the second holding 13 pixels and 19 of padding.
  Words words((model.columns + 31) / 32, 0);
  for (std::uint32_t x = 0; x < model.columns; ++x)
    words[x / 32] = TileWordWithPixel(words[x / 32], x % 32, model.at(x, row));
  return words;
}

// Reads a span into a buffer and cuts it behind the end pair, so that it compares directly with
// ModelRuns. Alternating pixels give the longest list: a span of n columns needs at most n + 1
// entries for its runs and 2 for the end pair, which last - first + 8 covers. The filler 12345
// differs from -1, so the end found by the scan was written by the reader.
Runs ReadRuns(TPicture* picture, std::uint32_t row, std::uint32_t first, std::uint32_t last,
              std::int32_t** lastEnd = nullptr) {
  Runs runs(last - first + 8, 12345);
  GetSlineTPicture(picture, row, runs.data(), first, last, lastEnd);
  std::size_t n = 0;
  while (runs[n] != -1) n += 2;
  EXPECT_EQ(runs[n + 1], -1);
  runs.resize(n + 2);
  return runs;
}

Runs RunList(std::initializer_list<std::int32_t> values) {
  Runs runs(values);
  runs.push_back(-1);
  runs.push_back(-1);
  return runs;
}

struct Size {
  std::uint32_t rows, columns;
};
// Sizes off the tile grid, on it, and degenerate ones.
const Size kSizes[] = {{1, 1}, {37, 45}, {33, 129}, {70, 100}, {64, 96}, {5, 300}};

// Owns one picture and frees it at the end of the scope. A failing ASSERT returns from the test at
// once, so a plain call to FreeTPicture at the end would be skipped. A null picture is accepted,
// which lets a test check the pointer after the guard has taken it.
class PictureGuard {
 public:
  explicit PictureGuard(TPicture* picture) : picture_(picture) {}
  ~PictureGuard() {
    if (picture_ != nullptr) FreeTPicture(picture_);
  }
  TPicture* get() const { return picture_; }

 private:
  TPicture* picture_;
};

}  // namespace

// Every row is read in full and over one random span. The fixed seed makes a failure repeatable.
TEST(RowAccess, RunsReadFromRandomPicturesMatchTheModel) {
  std::mt19937 random(7);
  for (Size size : kSizes) {
    // One colour tiles can be stored as bare markers or as real tiles; the runs read must be the
    // same in both forms.
    for (UniformTiles uniform : {UniformTiles::AsMarkers, UniformTiles::AsTiles}) {
      BitPicture model = RandomBlockPicture(size.rows, size.columns, random);
      PictureGuard picture(MakePicture(model, uniform));
      ASSERT_NE(picture.get(), nullptr);
      for (std::uint32_t y = 0; y < size.rows; ++y) {
        ASSERT_EQ(ReadRuns(picture.get(), y, 0, size.columns - 1), ModelRuns(model, y, 0, size.columns - 1))
            << size.rows << "x" << size.columns << " row " << y;
        std::uint32_t a = random() % size.columns, b = random() % size.columns;
        if (a > b) std::swap(a, b);
        ASSERT_EQ(ReadRuns(picture.get(), y, a, b), ModelRuns(model, y, a, b)) << "span " << a << ".." << b;
      }
    }
  }
}

// Writes one model in three ways into pictures that start differently: white for the runs, which
// set pixels; black for the slices, which clear them; random content for the words, which have to
// replace whatever was there. A writer that left old pixels standing would show in the last one.
TEST(RowAccess, RowsRoundTripAsRunsSlicesAndWords) {
  std::mt19937 random(11);
  for (Size size : kSizes) {
    BitPicture model = RandomBlockPicture(size.rows, size.columns, random);
    PictureGuard fromRuns(AllocTPicture(size.rows, size.columns));
    PictureGuard fromSlices(MakePicture(Not(BitPicture(size.rows, size.columns))));
    PictureGuard fromWords(MakePicture(RandomBlockPicture(size.rows, size.columns, random)));
    for (std::uint32_t y = 0; y < size.rows; ++y) {
      Runs runs = ModelRuns(model, y, 0, size.columns - 1);
      ASSERT_EQ(PutSlineTPicture(fromRuns.get(), y, runs.data(), 1), 1);
      // Into an all-black picture: clear the white gaps between the black runs, slice by slice.
      std::int32_t white = 0;
      for (std::size_t i = 0; runs[i] != -1; i += 2) {
        // White holds the first column after the previous black run. With runs 3 .. 5 and 5 the
        // exclusive end, the gap 0 .. 2 is cleared and white becomes 5. The test fails when the
        // row starts black, where the gap would be empty. The slice takes an inclusive last
        // column, hence runs[i] - 1.
        if (runs[i] > white) {
          ASSERT_EQ(PutSliceTPicture(fromSlices.get(), y, white, runs[i] - 1, 0), 1);
        }
        white = runs[i + 1];
      }
      // The loop clears gaps in front of runs, so the gap behind the last run is left for here;
      // for a row without black pixels that is the whole row.
      if (std::uint32_t(white) < size.columns) {
        ASSERT_EQ(PutSliceTPicture(fromSlices.get(), y, white, size.columns - 1, 0), 1);
      }
      Words words = ModelWords(model, y);
      ASSERT_EQ(PutRowWordsTPicture(fromWords.get(), y, 0, words.data(), std::int32_t(words.size())), 1);
    }
    EXPECT_EQ(ReadPixels(fromRuns.get()), model) << size.rows << "x" << size.columns;
    EXPECT_EQ(ReadPixels(fromSlices.get()), model) << size.rows << "x" << size.columns;
    EXPECT_EQ(ReadPixels(fromWords.get()), model) << size.rows << "x" << size.columns;
    for (std::uint32_t y = 0; y < size.rows; ++y) {
      // The buffer has to start at zero, because GetRowWordsTPicture leaves the word of a white
      // slot as it finds it.
      Words read(fromWords.get()->tileColumns, 0);
      GetRowWordsTPicture(fromWords.get(), y, 0, size.columns - 1, nullptr, read.data());
      ASSERT_EQ(read, ModelWords(model, y)) << "row " << y;
    }
  }
}

// Mixes slices and run lists of random colour on one picture, so that later writes meet tiles and
// markers left by earlier ones. The comparison comes after the 400 steps, since an error in a
// single write normally stays visible in the pixels unless a later write covers it.
TEST(RowAccess, RandomWritesOfBothColoursMatchTheModel) {
  std::mt19937 random(23);
  for (Size size : kSizes) {
    BitPicture model = RandomBlockPicture(size.rows, size.columns, random);
    PictureGuard picture(MakePicture(model));
    for (int step = 0; step < 400; ++step) {
      std::uint32_t y = random() % size.rows;
      std::uint32_t a = random() % size.columns, b = random() % size.columns;
      if (a > b) std::swap(a, b);
      int colour = int(random() % 3);  // 2 clears, as 0 does
      if (step % 2 == 0) {
        ASSERT_EQ(PutSliceTPicture(picture.get(), y, a, std::int32_t(b), colour), 1);
      } else {
        // Unsorted, overlapping, reaching past the right edge: each run is written on its own.
        std::int32_t far = std::int32_t(b + random() % 80);
        // The run at b comes before the one at a, and when far is above b both cover column b. The
        // writer must therefore not rely on sorted or separate runs.
        Runs runs = RunList({std::int32_t(b), far, std::int32_t(a), std::int32_t(b) + 1});
        ASSERT_EQ(PutSlineTPicture(picture.get(), y, runs.data(), colour), 1);
        b = std::max(b, std::min<std::uint32_t>(std::uint32_t(far), size.columns) - 1);
      }
      for (std::uint32_t x = a; x <= b && x < size.columns; ++x) model.set(x, y, colour == 1);
    }
    EXPECT_EQ(ReadPixels(picture.get()), model) << size.rows << "x" << size.columns;
  }
}

namespace {

// Sets the journalled mark on about half of the slots, of every kind; answers the marks.
std::vector<TileSlot> MarkSlots(TPicture* picture, std::mt19937& random) {
  std::vector<TileSlot> marks(picture->tileCount);
  for (std::uint32_t i = 0; i < picture->tileCount; ++i) {
    if (random() % 2 != 0) TPictureSlots(picture)[i] |= kJournalMark;
    // The mark is read back from the slot after the change, so the result describes the slot as it
    // stands and can be compared with a later SlotMarks.
    marks[i] = TPictureSlots(picture)[i] & kJournalMark;
  }
  return marks;
}

std::vector<TileSlot> SlotMarks(TPicture* picture) {
  std::vector<TileSlot> marks(picture->tileCount);
  for (std::uint32_t i = 0; i < picture->tileCount; ++i) marks[i] = TPictureSlots(picture)[i] & kJournalMark;
  return marks;
}

// The column is signed and 64 bits wide so that a shifted position can be passed without wrapping.
// Columns left of the row or past its right edge count as white, which is how the expected words
// get white padding.
std::uint32_t ModelPixelOrWhite(const BitPicture& model, std::int64_t x, std::uint32_t y) {
  return x >= 0 && x < std::int64_t(model.columns) ? std::uint32_t(model.at(std::uint32_t(x), y)) : 0;
}

// Expected words of a shifted read: pixel j of word k is shifted column 32 (P + k) + j.
Words ModelShiftedWords(const BitPicture& model, std::uint32_t row, std::uint32_t first,
                        std::uint32_t last, std::int64_t shift) {
  // Sums are made in 64 bits so that a negative shift works. Columns 60 .. 100 shifted by 10
  // become 70 .. 110; 70 / 32 = 2 is the starting position and 110 / 32 = 3 the last, so there are
  // two words. The shifted first column must not be negative, because the division rounds towards
  // zero.
  std::int64_t shiftedFirst = first + shift, shiftedLast = last + shift;
  std::int64_t position = shiftedFirst / 32;
  Words words(std::size_t(shiftedLast / 32 - position + 1), 0);
  for (std::size_t k = 0; k < words.size(); ++k) {
    for (std::uint32_t j = 0; j < 32; ++j) {
      std::int64_t column = (position + std::int64_t(k)) * 32 + j;
      // Pixels that share a word with the span but lie outside it stay white, as the readers mask
      // the first and last word.
      if (column < shiftedFirst || column > shiftedLast) continue;
      words[k] = TileWordWithPixel(words[k], j, int(ModelPixelOrWhite(model, column - shift, row)));
    }
  }
  return words;
}

// A tile word with pixels first .. last black.
std::uint32_t PixelsWord(std::uint32_t first, std::uint32_t last) {
  // Built through TileWordWithPixel, so that the expected words do not spell out which bit stands
  // for which pixel.
  std::uint32_t word = 0;
  for (std::uint32_t x = first; x <= last; ++x) word = TileWordWithPixel(word, x, 1);
  return word;
}

// The list that names words by content: byte offsets, four to a word, closed by -1. Words 0, 5, 0,
// 1 give 4, 12, -1.
std::vector<ByteOffsetList> NonZeroOffsets(const Words& words) {
  std::vector<ByteOffsetList> list;
  for (std::size_t k = 0; k < words.size(); ++k)
    if (words[k] != 0) list.push_back(ByteOffsetList(4 * k));
  list.push_back(-1);
  return list;
}

// Keeps the entries up to and including the first -1 and drops the filler behind it. If a reader
// wrote no end, the whole buffer comes back and the comparison fails.
std::vector<ByteOffsetList> ReadList(const std::vector<ByteOffsetList>& buffer) {
  std::vector<ByteOffsetList> list;
  for (ByteOffsetList offset : buffer) {
    list.push_back(offset);
    if (offset == -1) break;
  }
  return list;
}

}  // namespace

// The journal mark shares the slot with the marker or the tile address. Readers have to mask it
// off before they judge the slot, and writers have to carry it over when they replace a marker by
// a tile.
TEST(RowAccess, WritersKeepJournalMarksAndReadersIgnoreThem) {
  std::mt19937 random(31);
  for (Size size : kSizes) {
    BitPicture model = RandomBlockPicture(size.rows, size.columns, random);
    PictureGuard picture(MakePicture(model));
    std::vector<TileSlot> marks = MarkSlots(picture.get(), random);
    for (std::uint32_t y = 0; y < size.rows; ++y)
      ASSERT_EQ(ReadRuns(picture.get(), y, 0, size.columns - 1), ModelRuns(model, y, 0, size.columns - 1));
    for (int step = 0; step < 300; ++step) {
      std::uint32_t y = random() % size.rows;
      std::uint32_t a = random() % size.columns, b = random() % size.columns;
      if (a > b) std::swap(a, b);
      int colour = int(random() % 2);
      if (step % 3 == 0) {
        ASSERT_EQ(PutSliceTPicture(picture.get(), y, a, std::int32_t(b), colour), 1);
        for (std::uint32_t x = a; x <= b; ++x) model.set(x, y, colour);
      } else if (step % 3 == 1) {
        Runs runs = RunList({std::int32_t(a), std::int32_t(b) + 1});
        ASSERT_EQ(PutSlineTPicture(picture.get(), y, runs.data(), colour), 1);
        for (std::uint32_t x = a; x <= b; ++x) model.set(x, y, colour);
      } else {
        Words words = ModelWords(model, y);
        // ANDing two random words leaves about a quarter of the bits set, so the row is changed in
        // places and not replaced by noise. Padding bits may flip as well; the model loop below
        // stops at the last real column and does not take them over.
        for (auto& word : words) word ^= std::uint32_t(random()) & std::uint32_t(random());
        ASSERT_EQ(PutRowWordsTPicture(picture.get(), y, 0, words.data(), std::int32_t(words.size())), 1);
        for (std::uint32_t x = 0; x < size.columns; ++x) model.set(x, y, TileWordPixel(words[x / 32], x % 32));
      }
    }
    EXPECT_EQ(ReadPixels(picture.get()), model);
    // The marks were recorded before the 300 writes, so this also covers slots that changed from
    // marker to tile in between.
    EXPECT_EQ(SlotMarks(picture.get()), marks);
  }
}

TEST(RowAccess, EmptyAndReversedRunsWriteNothing) {
  PictureGuard picture(AllocTPicture(4, 96));
  // (33, 33) would otherwise reach the mask of a full word; (40, 35) is reversed.
  Runs runs = RunList({1, 1, 33, 33, 40, 35, 64, 64});
  EXPECT_EQ(PutSlineTPicture(picture.get(), 0, runs.data(), 1), 1);
  EXPECT_EQ(PutSliceTPicture(picture.get(), 1, 50, 48, 1), 1);
  EXPECT_EQ(PutColumnSlineTPicture(picture.get(), 3, runs.data(), 1), 1);
  // Comparing pixels would not be enough here: a writer that took a tile and then wrote nothing
  // into it would leave the picture white. The count shows that no tile was taken.
  EXPECT_EQ(CountSlots(picture.get()).tiles, 0u);
}

TEST(RowAccess, RunListReaderEdgeCases) {
  BitPicture blackRow(1, 100);
  for (std::uint32_t x = 0; x < 100; ++x) blackRow.set(x, 0, 1);
  PictureGuard black(MakePicture(blackRow));
  PictureGuard blackTiles(MakePicture(blackRow, UniformTiles::AsTiles));
  PictureGuard white(AllocTPicture(1, 100));
  BitPicture onePixel(1, 40);
  onePixel.set(7, 0, 1);
  PictureGuard single(MakePicture(onePixel));

  // One read of row 0 with its inclusive span, the list it must give and the entry the last-end
  // pointer must hit. Index 1 is the end of a single run, as the 100 in 0, 100, -1, -1; for an
  // empty list it is the second -1.
  struct Case {
    const char* what;
    TPicture* picture;
    std::uint32_t first, last;
    Runs expected;
    std::size_t lastEndIndex;  // where the last-end pointer must point
  };
  // A row of 100 columns lies in four tile columns, so its grid ends at 128. The two reversed
  // spans differ in that 10 and 5 share a tile column, while 40 and 5 do not.
  const Case cases[] = {
      {"whole black row", black.get(), 0, 99, RunList({0, 100}), 1},
      {"whole black row, tiles", blackTiles.get(), 0, 99, RunList({0, 100}), 1},
      {"white row", white.get(), 0, 99, RunList({}), 1},
      {"across a tile edge", black.get(), 31, 32, RunList({31, 33}), 1},
      {"one pixel", single.get(), 7, 7, RunList({7, 8}), 1},
      {"first after last", black.get(), 10, 5, RunList({}), 1},
      {"first tile after last", black.get(), 40, 5, RunList({}), 1},
      // The black marker of the last tile column stands for its padding too.
      {"padding of a black marker", black.get(), 0, 127, RunList({0, 128}), 1},
      {"span inside a black word", black.get(), 3, 28, RunList({3, 29}), 1},
  };
  for (const Case& c : cases) {
    std::int32_t* lastEnd = nullptr;
    Runs runs(200, 12345);
    GetSlineTPicture(c.picture, 0, runs.data(), c.first, c.last, &lastEnd);
    // The buffer is longer than the list, so the comparison stops behind the expected end pair;
    // what follows is filler.
    Runs got(runs.begin(), runs.begin() + std::ptrdiff_t(c.expected.size()));
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_EQ(lastEnd, runs.data() + c.lastEndIndex) << c.what;
  }
}

TEST(RowAccess, RunAndSliceWritersEdgeCases) {
  // (30, 70) into a white 96-column row materialises tile columns 0 .. 2.
  PictureGuard white(AllocTPicture(1, 96));
  Runs run = RunList({30, 70});
  ASSERT_EQ(PutSlineTPicture(white.get(), 0, run.data(), 1), 1);
  // The run covers 30, 31 in the first tile column, 32 .. 63 in the second and 64 .. 69 in the
  // third. The middle one needs a tile too, because just one of its 32 rows turns black.
  EXPECT_EQ(CountSlots(white.get()).tiles, 3u);
  EXPECT_EQ(ReadRuns(white.get(), 0, 0, 95), RunList({30, 70}));

  // The same run with colour 2 into a black row: three black tiles with 30 .. 69 cleared.
  BitPicture blackModel(1, 96);
  for (std::uint32_t x = 0; x < 96; ++x) blackModel.set(x, 0, 1);
  PictureGuard black(MakePicture(blackModel));
  ASSERT_EQ(PutSlineTPicture(black.get(), 0, run.data(), 2), 1);
  EXPECT_EQ(CountSlots(black.get()).tiles, 3u);
  EXPECT_EQ(ReadRuns(black.get(), 0, 0, 95), RunList({0, 30, 70, 96}));
  // A tile made from a black marker must start out black before the row is cleared. Row 5 lies
  // below the single row of this picture, so the pixel reads above would not notice if it did not.
  EXPECT_EQ(SlotTile(TPictureSlots(black.get())[0])->words[5], kOnes) << "other rows stay black";

  // Runs are clipped at the right edge; a run starting beyond it ends the list.
  PictureGuard clipped(AllocTPicture(2, 100));
  // (90, 200) is cut to 90 .. 99, and (300, 310) lies wholly outside, so 10 + 10 pixels turn
  // black. The grid reaches to column 127; counting over it shows whether the cut left the padding
  // white.
  Runs runs = RunList({10, 20, 90, 200, 300, 310});
  ASSERT_EQ(PutSlineTPicture(clipped.get(), 1, runs.data(), 1), 1);
  BitPicture expected(2, 100);
  for (std::uint32_t x = 10; x < 20; ++x) expected.set(x, 1, 1);
  for (std::uint32_t x = 90; x < 100; ++x) expected.set(x, 1, 1);
  EXPECT_EQ(ReadPixels(clipped.get()), expected);
  EXPECT_EQ(ReadTileGrid(clipped.get()).blackCount(), expected.blackCount()) << "nothing beyond the edge";

  // Setting into a black marker and clearing in a white marker change nothing and take no tile.
  PictureGuard mixed(MakePicture(blackModel));
  TPictureSlots(mixed.get())[2] = kWhiteSlot | kJournalMark;
  ASSERT_EQ(PutSliceTPicture(mixed.get(), 0, 0, 63, 1), 1);
  ASSERT_EQ(PutSliceTPicture(mixed.get(), 0, 64, 95, 0), 1);
  // Clearing the full row turns the two black markers into tiles with one row white, while the
  // third slot is white already and keeps its marker. That makes the two tiles counted below.
  Runs wide = RunList({0, 96});
  ASSERT_EQ(PutSlineTPicture(mixed.get(), 0, wide.data(), 0), 1);
  EXPECT_EQ(TPictureSlots(mixed.get())[2], kWhiteSlot | kJournalMark);
  EXPECT_EQ(CountSlots(mixed.get()).tiles, 2u);

  // A journalled white slot that gets a pixel holds a tile address with the mark.
  PictureGuard marked(AllocTPicture(40, 40));
  // A 40 x 40 picture has 2 x 2 slots, stored row by row. Row 35 and column 33 both fall into the
  // second tile, which is slot 1 * 2 + 1 = 3.
  TPictureSlots(marked.get())[3] = kWhiteSlot | kJournalMark;
  ASSERT_EQ(PutSliceTPicture(marked.get(), 35, 33, 33, 1), 1);
  TileSlot slot = TPictureSlots(marked.get())[3];
  EXPECT_TRUE(SlotIsTile(slot));
  EXPECT_EQ(slot & kJournalMark, kJournalMark);
  EXPECT_EQ(ReadRuns(marked.get(), 35, 0, 39), RunList({33, 34}));
}

// Band writes give the pixels row writes give, over slots of every kind, in whole tile rows and
// in pieces of one; whole uniform tiles end as markers and take no tile.
TEST(RowAccess, BandWritesMatchRowWritesAndKeepUniformTilesAsMarkers) {
  std::mt19937 random(29);
  for (Size size : kSizes) {
    SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
    const BitPicture model = RandomBlockPicture(size.rows, size.columns, random);
    const std::size_t stride = (size.columns + 31) / 32 + 1;  // a longer row than the picture's
    // The filler also stands in the extra word at the end of each source row. If the writer
    // stepped by count where it should step by stride, or copied a word too many, the pattern
    // would turn up in the picture.
    Words rows(stride * size.rows, 0xA5A5A5A5u);
    for (std::uint32_t y = 0; y < size.rows; ++y) {
      const Words words = ModelWords(model, y);
      std::copy(words.begin(), words.end(), rows.begin() + std::ptrdiff_t(y * stride));
    }
    const std::int32_t count = std::int32_t(stride - 1);
    PictureGuard fresh(AllocTPicture(size.rows, size.columns));
    PictureGuard mixed(MakePicture(RandomBlockPicture(size.rows, size.columns, random)));
    for (std::uint32_t top = 0; top < size.rows; top += 32) {
      const std::uint32_t band = std::min(32u, size.rows - top);
      ASSERT_EQ(PutBandWordsTPicture(fresh.get(), top, band, &rows[top * stride], stride, count), 1);
      // The same band in two pieces, and a piece that runs past the tile row (cut there).
      const std::uint32_t first = band / 3;
      ASSERT_EQ(PutBandWordsTPicture(mixed.get(), top, first, &rows[top * stride], stride, count), 1);
      ASSERT_EQ(PutBandWordsTPicture(mixed.get(), top + first, 40, &rows[(top + first) * stride],
                                     stride, count), 1);
    }
    EXPECT_EQ(ReadPixels(fresh.get()), model);
    EXPECT_EQ(ReadPixels(mixed.get()), model);
    // Slot counts are comparable where the picture fills its tiles. In a partly used tile
    // ModelWords leaves the padding white, whereas a built picture may use a black marker that
    // stands for the padding too.
    if (size.rows % 32 == 0 && size.columns % 32 == 0) {
      PictureGuard built(MakePicture(model));
      const SlotCensus made = CountSlots(fresh.get()), expected = CountSlots(built.get());
      EXPECT_EQ(made.tiles, expected.tiles);
      EXPECT_EQ(made.black, expected.black);
    }
  }
  // A whole band of one colour over the other colour's marker turns the marker; a partial one
  // takes a tile holding the rest of the marker's colour.
  BitPicture black(64, 32);
  for (std::uint32_t y = 0; y < 64; ++y)
    for (std::uint32_t x = 0; x < 32; ++x) black.set(x, y, 1);
  PictureGuard picture(MakePicture(black));
  // Slot 0 covers rows 0 .. 31 and gets a mark that must outlast the change of colour; slot 1
  // covers rows 32 .. 63 and is used for the partial write.
  TPictureSlots(picture.get())[0] = kBlackSlot | kJournalMark;
  const Words white(32, 0u);
  ASSERT_EQ(PutBandWordsTPicture(picture.get(), 0, 32, white.data(), 1, 1), 1);
  EXPECT_EQ(TPictureSlots(picture.get())[0], kWhiteSlot | kJournalMark);
  ASSERT_EQ(PutBandWordsTPicture(picture.get(), 40, 2, white.data(), 1, 1), 1);
  const TileSlot slot = TPictureSlots(picture.get())[1];
  ASSERT_TRUE(SlotIsTile(slot));
  // Picture rows 40 and 41 are rows 8 and 9 of the second tile row. The other 30 words must hold
  // the black of the former marker.
  for (std::uint32_t k = 0; k < 32; ++k) EXPECT_EQ(SlotTile(slot)->words[k], k == 8 || k == 9 ? 0u : kOnes) << k;
}

// The steps build on one another: the tile made in slot 1 by the word write and the one made in
// slot 2 by the OR are what the masked reads at the end look into.
TEST(RowAccess, RowWordWritersAndOrs) {
  BitPicture model(3, 96);
  for (std::uint32_t x = 32; x < 64; ++x)
    for (std::uint32_t y = 0; y < 3; ++y) model.set(x, y, 1);
  PictureGuard picture(MakePicture(model));  // white, black, white markers
  // A 0 word into a white marker and an all-ones word into a black one change nothing.
  const std::uint32_t same[] = {0, kOnes};
  ASSERT_EQ(PutRowWordsTPicture(picture.get(), 0, 0, same, 2), 1);
  EXPECT_EQ(CountSlots(picture.get()).tiles, 0u);
  // A 0 word into a black marker: a black tile with that row cleared.
  const std::uint32_t zero[] = {0};
  ASSERT_EQ(PutRowWordsTPicture(picture.get(), 1, 1, zero, 1), 1);
  TileSlot slot = TPictureSlots(picture.get())[1];
  ASSERT_TRUE(SlotIsTile(slot));
  for (std::uint32_t k = 0; k < 32; ++k) EXPECT_EQ(SlotTile(slot)->words[k], k == 1 ? 0u : kOnes) << k;

  // OR: a zero word takes no tile, a black slot stays, a white slot is materialised and ORed.
  const std::uint32_t ors[] = {0, 0x000000F0u, 0x0000FF00u};
  // Slot 1 has been a tile since the write to row 1. Its row 2 is still black, so ORing 0x000000F0
  // into it changes nothing.
  ASSERT_EQ(OrRowWordsTPicture(picture.get(), 2, 0, ors, 3), 1);
  EXPECT_EQ(TPictureSlots(picture.get())[0], kWhiteSlot);
  EXPECT_EQ(SlotTile(TPictureSlots(picture.get())[1])->words[2], kOnes);
  ASSERT_TRUE(SlotIsTile(TPictureSlots(picture.get())[2]));
  EXPECT_EQ(SlotTile(TPictureSlots(picture.get())[2])->words[2], 0x0000FF00u);

  // Masked ORs: white adds nothing, black adds the mask, a tile adds mask AND word.
  const std::uint32_t masks[] = {kOnes, 0x0F0F0F0Fu, 0x00FFFF00u, 0};
  std::uint32_t out[3] = {0, 0, 0};
  EXPECT_EQ(OrMaskedRowWordsTPicture(picture.get(), 0, 0, masks, out), masks + 3);
  EXPECT_EQ(out[0], 0u);
  EXPECT_EQ(out[1], 0x0F0F0F0Fu);
  EXPECT_EQ(out[2], 0u);
  // The accumulator carries over from call to call. A call that adds nothing answers 0 and leaves
  // it alone; otherwise the answer is the new accumulator. The last call adds 0x0000FF00 AND
  // 0x0000F000 = 0x0000F000, which turns 0x00FF0001 into 0x00FFF001.
  std::uint32_t accumulator = 0x1u;
  EXPECT_EQ(OrMaskedTileWordTPicture(picture.get(), 0, 0, kOnes, &accumulator), 0u);
  EXPECT_EQ(OrMaskedTileWordTPicture(picture.get(), 2, 1, 0x00FF0000u, &accumulator), 0x00FF0001u);
  EXPECT_EQ(OrMaskedTileWordTPicture(picture.get(), 0, 2, kOnes, &accumulator), 0u) << "tile word 0";
  EXPECT_EQ(OrMaskedTileWordTPicture(picture.get(), 2, 2, 0x0000F000u, &accumulator), 0x00FFF001u);
}

TEST(RowAccess, ColumnRunsMatchTheModel) {
  std::mt19937 random(41);
  BitPicture model = RandomBlockPicture(90, 70, random);
  PictureGuard picture(MakePicture(model));
  for (int step = 0; step < 200; ++step) {
    std::uint32_t x = random() % 70;
    std::uint32_t a = random() % 90, b = random() % 90;
    if (a > b) std::swap(a, b);
    // Colour 2 is drawn on purpose: the row writers clear with it, the column writer must leave
    // the picture as it is.
    int colour = int(random() % 3);
    Runs runs = RunList({std::int32_t(a), std::int32_t(b) + 1});
    ASSERT_EQ(PutColumnSlineTPicture(picture.get(), x, runs.data(), colour), 1);
    if (colour == 2) continue;  // any other colour changes nothing
    for (std::uint32_t y = a; y <= b; ++y) model.set(x, y, colour);
  }
  EXPECT_EQ(ReadPixels(picture.get()), model);
}

// Compares four word readers with the model over random spans: one row, a band of rows, and reads
// shifted right and left. The slots carry random marks, which must not show up in words or lists.
TEST(RowAccess, WordReadersMatchTheModel) {
  std::mt19937 random(53);
  for (Size size : kSizes) {
    BitPicture model = RandomBlockPicture(size.rows, size.columns, random);
    PictureGuard picture(MakePicture(model));
    MarkSlots(picture.get(), random);
    const std::uint32_t tileColumns = picture.get()->tileColumns;
    for (int step = 0; step < 200; ++step) {
      std::uint32_t a = random() % size.columns, b = random() % size.columns;
      if (a > b) std::swap(a, b);
      std::uint32_t y = random() % size.rows, y2 = random() % size.rows;
      if (y > y2) std::swap(y, y2);
      std::uint32_t n = b / 32 - a / 32 + 1;

      // One row: words masked to the span; the list names every non-white slot.
      Words words(n + 2, 0);
      // A shift of less than 32 can spread n words over n + 1, and with the closing -1 the list
      // then fills these n + 2 entries.
      std::vector<ByteOffsetList> list(n + 2, 99);
      GetRowWordsTPicture(picture.get(), y, a, b, list.data(), words.data());
      Words expected = ModelShiftedWords(model, y, a, b, 0);
      expected.resize(n + 2, 0);
      ASSERT_EQ(words, expected) << "row " << y << " span " << a << ".." << b;
      std::vector<ByteOffsetList> slotList;
      // This list goes by slot, not by content: a tile whose pixels are white in this row and span
      // is still named.
      for (std::uint32_t k = 0; k < n; ++k)
        if (!SlotIsWhite(picture.get()->rowDirectory[y / 32][a / 32 + k])) slotList.push_back(ByteOffsetList(4 * k));
      slotList.push_back(-1);
      ASSERT_EQ(ReadList(list), slotList);

      // A band of rows: the OR of the rows.
      Words band(n, 0);
      GetBandWordsTPicture(picture.get(), y, y2, a, b, list.data(), band.data());
      Words orWords(n, 0);
      for (std::uint32_t r = y; r <= y2; ++r) {
        Words rowWords = ModelShiftedWords(model, r, a, b, 0);
        for (std::uint32_t k = 0; k < n; ++k) orWords[k] |= rowWords[k];
      }
      ASSERT_EQ(band, orWords) << "rows " << y << ".." << y2 << " span " << a << ".." << b;
      // The rule for the list depends on the band. Across tile rows it names the non-zero words of
      // the result; within one tile row it names the non-white slots, even where the ORed word is
      // 0.
      if (y / 32 != y2 / 32) {
        ASSERT_EQ(ReadList(list), NonZeroOffsets(band));
      } else {
        std::vector<ByteOffsetList> bandSlots;
        for (std::uint32_t k = 0; k < n; ++k)
          if (!SlotIsWhite(picture.get()->rowDirectory[y / 32][a / 32 + k])) bandSlots.push_back(ByteOffsetList(4 * k));
        bandSlots.push_back(-1);
        ASSERT_EQ(ReadList(list), bandSlots);
      }

      // Shifted reads, both ways; every output word is written and the list names non-zero words.
      std::int64_t shift = std::int64_t(random() % 31) + 1;
      // Filled with a pattern and not with zeros, because the shifted readers must store white
      // words as well; a skipped word would keep the pattern.
      Words shifted(tileColumns + 2, 0xA5A5A5A5u);
      GetRowWordsRightShiftedTPicture(picture.get(), y, a, b, list.data(), shifted.data(), std::uint32_t(shift));
      Words want = ModelShiftedWords(model, y, a, b, shift);
      ASSERT_EQ(Words(shifted.begin(), shifted.begin() + std::ptrdiff_t(want.size())), want)
          << "right " << shift << " span " << a << ".." << b;
      ASSERT_EQ(ReadList(list), NonZeroOffsets(want));
      // A left shift larger than the first column would move it below 0, where ModelShiftedWords
      // has no valid starting position.
      if (shift <= a) {
        Words left(tileColumns + 2, 0xA5A5A5A5u);
        GetShiftedRowWordsTPicture(picture.get(), y, a, b, list.data(), left.data(), std::int32_t(-shift));
        Words wantLeft = ModelShiftedWords(model, y, a, b, -shift);
        ASSERT_EQ(Words(left.begin(), left.begin() + std::ptrdiff_t(wantLeft.size())), wantLeft)
            << "left " << shift << " span " << a << ".." << b;
        ASSERT_EQ(ReadList(list), NonZeroOffsets(wantLeft));
      }
    }
  }
}

TEST(RowAccess, WordReaderEdgeCases) {
  // Tile column 0 black, tile column 1 white, over columns 10 .. 40 with a cleared buffer.
  BitPicture model(1, 64);
  for (std::uint32_t x = 0; x < 32; ++x) model.set(x, 0, 1);
  PictureGuard picture(MakePicture(model));
  std::uint32_t words[2] = {0, 0};
  ByteOffsetList list[3] = {99, 99, 99};
  GetRowWordsTPicture(picture.get(), 0, 10, 40, list, words);
  EXPECT_EQ(words[0], PixelsWord(10, 31));
  EXPECT_EQ(words[1], 0u);
  EXPECT_EQ(list[0], 0);
  EXPECT_EQ(list[1], -1);
  // A white slot leaves the caller's word alone, also through the shift-0 dispatch.
  std::uint32_t kept[2] = {0x12345678u, 0x9ABCDEF0u};
  GetShiftedRowWordsTPicture(picture.get(), 0, 0, 63, nullptr, kept, 0);
  EXPECT_EQ(kept[0], kOnes);
  EXPECT_EQ(kept[1], 0x9ABCDEF0u);

  // Right shift 5 of columns 0 .. 63: three words; pixel 0 lands at 5, pixel 63 at 4 of word 2.
  BitPicture ends(1, 64);
  ends.set(0, 0, 1);
  ends.set(63, 0, 1);
  PictureGuard endsPicture(MakePicture(ends));
  std::uint32_t out[4] = {kOnes, kOnes, kOnes, kOnes};
  // Pixel 63 moves to 68 = 2 * 32 + 4, so two source words spread over three.
  GetRowWordsRightShiftedTPicture(endsPicture.get(), 0, 0, 63, nullptr, out, 5);
  EXPECT_EQ(out[0], PixelsWord(5, 5));
  EXPECT_EQ(out[1], 0u);
  EXPECT_EQ(out[2], PixelsWord(4, 4));
  EXPECT_EQ(out[3], kOnes) << "only three words are written";

  // Where the shifted output starts and how many words it has.
  BitPicture full(1, 128);
  for (std::uint32_t x = 0; x < 128; ++x) full.set(x, 0, 1);
  PictureGuard fullPicture(MakePicture(full));
  std::uint32_t right[4] = {7, 7, 7, 7};
  // Columns 60 .. 100 become 70 .. 110, which are pixel 6 of position 2 to pixel 14 of position 3.
  // Output begins at index 0 whatever the position, and right[2] must stay 7.
  GetRowWordsRightShiftedTPicture(fullPicture.get(), 0, 60, 100, nullptr, right, 10);
  EXPECT_EQ(right[0], PixelsWord(6, 31)) << "starts at shifted column 70, position 2";
  EXPECT_EQ(right[1], PixelsWord(0, 14));
  EXPECT_EQ(right[2], 7u);
  std::uint32_t left[4] = {7, 7, 7, 7};
  // Here the shift is given as a positive number, while GetShiftedRowWordsTPicture takes a left
  // shift as a negative one. Columns 35 .. 100 become 25 .. 90, and 90 = 2 * 32 + 26.
  GetRowWordsLeftShiftedTPicture(fullPicture.get(), 0, 35, 100, nullptr, left, 10);
  EXPECT_EQ(left[0], PixelsWord(25, 31)) << "starts at shifted column 25, position 0";
  EXPECT_EQ(left[1], kOnes);
  EXPECT_EQ(left[2], PixelsWord(0, 26));
  EXPECT_EQ(left[3], 7u);

  const std::uint32_t some[] = {0, 5, 0, kOnes};
  ByteOffsetList nonZero[5];
  ListNonZeroWords(some, nonZero, 4);
  EXPECT_EQ(ReadList({nonZero, nonZero + 5}), (std::vector<ByteOffsetList>{4, 12, -1}));
}

namespace {

// Takes every tile the pool can hand out without growing, so that the next tile needs memory.
void ExhaustPool(TPicture* picture) {
  // Spare tiles come from two places, the unused rest of the last chunk and the free list, and
  // both must be used up. The tiles taken are not put into slots, so the picture's content stays
  // the same.
  while (picture->tilePool.usedInLast < picture->tilePool.perChunk || picture->tilePool.freeList != nullptr)
    GetTPictureTile(picture);
}

}  // namespace

// A writer that gets no tile must answer 0, record error 1 and leave the slots and their marks as
// they were. Pixels written before that point are kept and not undone.
TEST(RowAccess, WritersStopWhenNoTileCanBeHad) {
  // Tile column 0 holds a tile, 1 a journalled black marker, 2 a journalled white marker.
  struct Writer {
    const char* what;
    int (*write)(TPicture*);
    std::uint32_t firstTileWord;  // row 0 of tile column 0 afterwards: what was written before
  };
  // The black marker in column 1 needs no tile for these writes, since it gets black or a zero OR;
  // the failure therefore comes at column 2. By then tile column 0 has been written. The column
  // writer works at column 70, in tile column 2, and does not touch the first tile.
  const Writer writers[] = {
      {"runs", [](TPicture* p) { Runs r = RunList({5, 80}); return PutSlineTPicture(p, 0, r.data(), 1); },
       PixelsWord(5, 31)},
      {"slice", [](TPicture* p) { return PutSliceTPicture(p, 0, 5, 79, 1); }, PixelsWord(5, 31)},
      {"words", [](TPicture* p) { const std::uint32_t w[] = {7, kOnes, 9}; return PutRowWordsTPicture(p, 0, 0, w, 3); },
       7u},
      {"or words", [](TPicture* p) { const std::uint32_t w[] = {7, 0, 9}; return OrRowWordsTPicture(p, 0, 0, w, 3); },
       7u},
      {"band", [](TPicture* p) { const std::uint32_t w[] = {7, kOnes, 9}; return PutBandWordsTPicture(p, 0, 1, w, 3, 3); },
       7u},
      {"column", [](TPicture* p) { Runs r = RunList({0, 2}); return PutColumnSlineTPicture(p, 70, r.data(), 1); },
       0u},
  };
  for (const Writer& writer : writers) {
    PictureGuard picture(AllocTPicture(2, 96));
    Tile* tile = AllocTPictureTile(picture.get(), 0);
    ASSERT_NE(tile, nullptr);
    TileSlot* slots = TPictureSlots(picture.get());
    slots[0] = TileAsSlot(tile);
    slots[1] = kBlackSlot | kJournalMark;
    slots[2] = kWhiteSlot | kJournalMark;
    // Must come before the allocation is made to fail: with a spare tile left, the writer would
    // succeed without asking for memory.
    ExhaustPool(picture.get());
    ErrorCapture errors;
    rastClearLastError();
    heapfault::FailNthAllocation(1);
    int result = writer.write(picture.get());
    heapfault::FailNthAllocation(0);
    EXPECT_EQ(result, 0) << writer.what;
    EXPECT_EQ(rastGetLastError(), 1) << writer.what;
    EXPECT_TRUE(errors.reported(1, "AllocTPictureTile")) << writer.what;
    EXPECT_EQ(slots[2], kWhiteSlot | kJournalMark) << writer.what;
    EXPECT_EQ(slots[1], kBlackSlot | kJournalMark) << writer.what;
    EXPECT_EQ(tile->words[0], writer.firstTileWord) << writer.what;
  }
}

// A 40 x 40 picture has a grid of 64 x 64. Writes outside it answer 1, as there is nothing to do
// and nothing has failed.
TEST(RowAccess, RowsAndSpansOutsideTheTileGridTouchNothing) {
  PictureGuard picture(AllocTPicture(40, 40));
  Runs runs = RunList({0, 40});
  EXPECT_EQ(PutSlineTPicture(picture.get(), 64, runs.data(), 1), 1);
  EXPECT_EQ(PutSliceTPicture(picture.get(), 70, 0, 10, 1), 1);
  EXPECT_EQ(PutSliceTPicture(picture.get(), 3, 60, 200, 1), 1);
  const std::uint32_t words[] = {kOnes, kOnes, kOnes};
  // Starting at tile column 1, just the first of the three words has a slot; the other two must be
  // dropped.
  EXPECT_EQ(PutRowWordsTPicture(picture.get(), 3, 1, words, 3), 1);
  BitPicture expected(40, 40);
  for (std::uint32_t x = 32; x < 40; ++x) expected.set(x, 3, 1);
  EXPECT_EQ(ReadPixels(picture.get()), expected);
  EXPECT_EQ(ReadRuns(picture.get(), 100, 0, 39), RunList({}));
  // The word write stores padding too, so columns 40 .. 63 are black in the tile although they lie
  // outside the picture. The run therefore ends at 64, and the read stops there despite the
  // requested 1000.
  EXPECT_EQ(ReadRuns(picture.get(), 3, 0, 1000), RunList({32, 64})) << "read up to the grid's edge";
}

TEST(RowAccess, OffsetListsOfTheWidestRowsDoNotWrap) {
  PictureGuard picture(AllocTPicture(1, 300000));
  ASSERT_NE(picture.get(), nullptr);
  // 300000 columns make 9375 tile columns. The pixel is in tile column 9000, whose byte offset
  // 36000 is above 32767, the largest signed 16-bit value; a list with such entries would hold a
  // negative number here.
  ASSERT_EQ(PutSliceTPicture(picture.get(), 0, 9000 * 32 + 3, 9000 * 32 + 3, 1), 1);
  std::vector<std::uint32_t> words(picture.get()->tileColumns, 0);
  std::vector<ByteOffsetList> list(words.size() + 1, 99);
  GetRowWordsTPicture(picture.get(), 0, 0, 299999, list.data(), words.data());
  EXPECT_EQ(ReadList(list), (std::vector<ByteOffsetList>{4 * 9000, -1}));
  EXPECT_EQ(words[9000], PixelsWord(3, 3));
  ListNonZeroWords(words.data(), list.data(), std::int32_t(words.size()));
  EXPECT_EQ(ReadList(list), (std::vector<ByteOffsetList>{4 * 9000, -1}));
}

}  // namespace picture_row_access_test
