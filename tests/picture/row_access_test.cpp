#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/picture/row_access.h"
#include "raster/picture/sline.h"
#include "raster/rastedit/rast_error.h"
#include "tests/support/picture_model.h"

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
    if (black != open) runs.push_back(std::int32_t(x));
    open = black;
  }
  if (open) runs.push_back(std::int32_t(last) + 1);
  runs.push_back(-1);
  runs.push_back(-1);
  return runs;
}

// The model row as tile words, one per tile column; padding white.
Words ModelWords(const BitPicture& model, std::uint32_t row) {
  Words words((model.columns + 31) / 32, 0);
  for (std::uint32_t x = 0; x < model.columns; ++x)
    words[x / 32] = TileWordWithPixel(words[x / 32], x % 32, model.at(x, row));
  return words;
}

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

TEST(RowAccess, RunsReadFromRandomPicturesMatchTheModel) {
  std::mt19937 random(7);
  for (Size size : kSizes) {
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
        if (runs[i] > white) {
          ASSERT_EQ(PutSliceTPicture(fromSlices.get(), y, white, runs[i] - 1, 0), 1);
        }
        white = runs[i + 1];
      }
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
      Words read(fromWords.get()->tileColumns, 0);
      GetRowWordsTPicture(fromWords.get(), y, 0, size.columns - 1, nullptr, read.data());
      ASSERT_EQ(read, ModelWords(model, y)) << "row " << y;
    }
  }
}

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
        Runs runs = RunList({std::int32_t(b), far, std::int32_t(a), std::int32_t(b) + 1});
        ASSERT_EQ(PutSlineTPicture(picture.get(), y, runs.data(), colour), 1);
        b = std::max(b, std::min<std::uint32_t>(std::uint32_t(far), size.columns) - 1);
      }
      for (std::uint32_t x = a; x <= b && x < size.columns; ++x) model.set(x, y, colour == 1);
    }
    EXPECT_EQ(ReadPixels(picture.get()), model) << size.rows << "x" << size.columns;
  }
}
