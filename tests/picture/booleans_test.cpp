// Whole-picture booleans, inversion, packing and the pattern AND, checked against the plain bit
// model and against Leptonica on random pictures whose blocks are markers or tiles of every kind.
#include "raster/picture/booleans.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/picture/tile_kernels.h"
#include "raster/picture/undo_journal.h"
#include "raster/picture/rast_error.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/picture_model.h"

namespace picture_booleans_test {

namespace {

struct PixDeleter {
  void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

PixPtr BooleansToPix(const BitPicture& model) {
  PIX* pix = pixCreate(int(model.columns), int(model.rows), 1);
  for (std::uint32_t y = 0; y < model.rows; ++y)
    for (std::uint32_t x = 0; x < model.columns; ++x)
      if (model.at(x, y)) pixSetPixel(pix, int(x), int(y), 1);
  return PixPtr(pix);
}

BitPicture BooleansFromPix(PIX* pix) {
  BitPicture out(pixGetHeight(pix), pixGetWidth(pix));
  for (std::uint32_t y = 0; y < out.rows; ++y) {
    for (std::uint32_t x = 0; x < out.columns; ++x) {
      l_uint32 value = 0;
      pixGetPixel(pix, int(x), int(y), &value);
      out.set(x, y, int(value));
    }
  }
  return out;
}

BitPicture Crop(const BitPicture& from, std::uint32_t rows, std::uint32_t columns) {
  BitPicture out(rows, columns);
  for (std::uint32_t y = 0; y < rows; ++y)
    for (std::uint32_t x = 0; x < columns; ++x) out.set(x, y, from.at(x, y));
  return out;
}

void PasteTopLeft(BitPicture& into, const BitPicture& part) {
  for (std::uint32_t y = 0; y < part.rows; ++y)
    for (std::uint32_t x = 0; x < part.columns; ++x) into.set(x, y, part.at(x, y));
}

bool SameBlock(const BitPicture& a, const BitPicture& b, std::uint32_t tileRow,
               std::uint32_t tileColumn) {
  for (std::uint32_t y = tileRow * 32; y < tileRow * 32 + 32; ++y)
    for (std::uint32_t x = tileColumn * 32; x < tileColumn * 32 + 32; ++x)
      if (a.at(x, y) != b.at(x, y)) return false;
  return true;
}

std::vector<TileSlot> SlotValues(TPicture* picture) {
  return std::vector<TileSlot>(TPictureSlots(picture), TPictureSlots(picture) + picture->tileCount);
}

// Makes the next tile request of the picture need a new chunk, less `room` tiles.
void FillLastChunk(TPicture* picture, int room = 0) {
  while (picture->tilePool.usedInLast < picture->tilePool.perChunk - room)
    ASSERT_NE(GetTPictureTile(picture), nullptr);
}

std::uint32_t CommonTileRows(TPicture* a, TPicture* b) {
  return std::min(a->tileRows, b->tileRows);
}
std::uint32_t CommonTileColumns(TPicture* a, TPicture* b) {
  return std::min(a->tileColumns, b->tileColumns);
}

struct BooleanOp {
  const char* name;
  int (*apply)(TPicture*, TPicture*, int);
  BitPicture (*model)(const BitPicture&, const BitPicture&);
  PIX* (*leptonica)(PIX*, PIX*, PIX*);
};

const BooleanOp kOps[] = {
    {"TPictureOrTPicture", TPictureOrTPicture, Or, pixOr},
    {"TPictureAndTPicture", TPictureAndTPicture, And, pixAnd},
    {"TPictureXorTPicture", TPictureXorTPicture, Xor, pixXor},
    {"TPictureAndNotTPicture", TPictureAndNotTPicture, AndNot, pixSubtract},
};

struct Sizes {
  std::uint32_t destinationRows, destinationColumns, sourceRows, sourceColumns;
};

// Equal sizes, and differing ones whose common tile range is cut by either picture.
const Sizes kSizes[] = {{70, 45, 70, 45},
                        {130, 170, 130, 170},
                        {100, 130, 61, 200},
                        {33, 97, 150, 40},
                        {250, 190, 200, 230}};

// The destination's tile grid after combining: the model operation over the common tile range,
// with the source's stored padding taking part; the rest as it was.
BitPicture ExpectedGrid(const BooleanOp& op, const BitPicture& destinationGrid,
                        const BitPicture& sourceGrid, std::uint32_t tileRows,
                        std::uint32_t tileColumns) {
  BitPicture expected = destinationGrid;
  PasteTopLeft(expected, op.model(Crop(destinationGrid, tileRows * 32, tileColumns * 32),
                                  Crop(sourceGrid, tileRows * 32, tileColumns * 32)));
  return expected;
}

// Leptonica's result on the destination's pixels, the source clipped to the common range.
BitPicture LeptonicaResult(const BooleanOp& op, const BitPicture& destinationPixels,
                           const BitPicture& sourceGrid, std::uint32_t tileRows,
                           std::uint32_t tileColumns) {
  PixPtr destination = BooleansToPix(destinationPixels);
  PixPtr source = BooleansToPix(Crop(sourceGrid, std::min(destinationPixels.rows, tileRows * 32),
                             std::min(destinationPixels.columns, tileColumns * 32)));
  PixPtr result(op.leptonica(nullptr, destination.get(), source.get()));
  return BooleansFromPix(result.get());
}

// Everything the undo contract promises about a recording picture after some steps.
void ExpectJournalConsistent(TPicture* picture, const BitPicture& gridBeforeSteps) {
  BitPicture gridNow = ReadTileGrid(picture);
  std::set<TileSlot*> journalled;
  for (std::uint32_t i = 0; i < picture->undoCount; ++i)
    journalled.insert(picture->undoJournal[i].slot);
  EXPECT_EQ(journalled.size(), picture->undoCount) << "a slot has two journal entries";
  EXPECT_EQ(CountSlots(picture).marked, picture->undoCount);
  for (TileSlot* slot : journalled) EXPECT_TRUE(*slot & kJournalMark);

  TPicture* changes = AllocTPicture(picture->rows, picture->columns);
  ASSERT_EQ(UndoInquireTPicture(picture, changes), 1);
  EXPECT_EQ(ReadTileGrid(changes), Xor(gridBeforeSteps, gridNow));
  FreeTPicture(changes);

  UndoToggleTPicture(picture);
  EXPECT_EQ(ReadTileGrid(picture), gridBeforeSteps) << "undo";
  UndoToggleTPicture(picture);
  EXPECT_EQ(ReadTileGrid(picture), gridNow) << "redo";
}

class BooleansTest : public HeapCheckedTest {
 protected:
  std::mt19937 random_{20240611};
};

TEST_F(BooleansTest, CombiningMatchesModelAndLeptonica) {
  for (const BooleanOp& op : kOps) {
    for (const Sizes& size : kSizes) {
      for (UniformTiles uniform : {UniformTiles::AsMarkers, UniformTiles::AsTiles}) {
        for (bool recording : {false, true}) {
          for (int consume : {0, 1}) {
            SCOPED_TRACE(testing::Message()
                         << op.name << " " << size.destinationRows << "x" << size.destinationColumns
                         << " with " << size.sourceRows << "x" << size.sourceColumns
                         << (uniform == UniformTiles::AsTiles ? " uniform tiles" : " markers")
                         << (recording ? " recording" : "") << (consume ? " consume" : ""));
            BitPicture destinationModel =
                RandomBlockPicture(size.destinationRows, size.destinationColumns, random_);
            TPicture* destination = MakePicture(destinationModel, uniform);
            TPicture* source = MakePicture(
                RandomBlockPicture(size.sourceRows, size.sourceColumns, random_), uniform);
            ASSERT_TRUE(destination && source);
            BitPicture gridBeforeSteps = ReadTileGrid(destination);
            if (recording) {
              // An earlier step of the same recording leaves journalled slots with private tiles.
              ASSERT_EQ(UndoProtectTPicture(destination), 1);
              TPicture* earlier = MakePicture(
                  RandomBlockPicture(size.destinationRows, size.destinationColumns, random_));
              ASSERT_EQ(TPictureXorTPicture(destination, earlier, 0), 1);
              FreeTPicture(earlier);
            }
            std::uint32_t tileRows = CommonTileRows(destination, source);
            std::uint32_t tileColumns = CommonTileColumns(destination, source);
            BitPicture destinationGrid = ReadTileGrid(destination);
            BitPicture destinationPixels = ReadPixels(destination);
            BitPicture sourceGrid = ReadTileGrid(source);
            std::vector<TileSlot> sourceSlots = SlotValues(source);

            ASSERT_EQ(op.apply(destination, source, consume), 1);

            EXPECT_EQ(ReadTileGrid(destination),
                      ExpectedGrid(op, destinationGrid, sourceGrid, tileRows, tileColumns));
            EXPECT_EQ(ReadPixels(destination),
                      LeptonicaResult(op, destinationPixels, sourceGrid, tileRows, tileColumns));
            for (std::uint32_t r = 0; r < source->tileRows; ++r) {
              for (std::uint32_t c = 0; c < source->tileColumns; ++c) {
                TileSlot expected = consume && r < tileRows && c < tileColumns
                                        ? kWhiteSlot
                                        : sourceSlots[r * source->tileColumns + c];
                EXPECT_EQ(source->rowDirectory[r][c], expected) << "source slot " << r << "," << c;
              }
            }
            if (recording) {
              ExpectJournalConsistent(destination, gridBeforeSteps);
            } else {
              EXPECT_EQ(CountSlots(destination).marked, 0u);
              EXPECT_EQ(destination->undoCount, 0u);
            }
            FreeTPicture(destination);
            FreeTPicture(source);
          }
        }
      }
    }
  }
}

TEST_F(BooleansTest, ConsumeRefusesARecordingSourceAndChangesNothing) {
  BitPicture model = RandomBlockPicture(90, 100, random_);
  for (const BooleanOp& op : kOps) {
    SCOPED_TRACE(op.name);
    TPicture* destination = MakePicture(RandomBlockPicture(90, 100, random_));
    TPicture* source = MakePicture(model);
    ASSERT_EQ(UndoProtectTPicture(source), 1);
    std::vector<TileSlot> destinationSlots = SlotValues(destination);
    std::vector<TileSlot> sourceSlots = SlotValues(source);
    ErrorCapture capture;
    EXPECT_EQ(op.apply(destination, source, 1), 0);
    EXPECT_EQ(RastLastError, 4);
    EXPECT_EQ(capture.reports(), (std::vector<std::pair<int, std::string>>{{4, op.name}}));
    EXPECT_EQ(SlotValues(destination), destinationSlots);
    EXPECT_EQ(SlotValues(source), sourceSlots);

    // Read without consuming, a recording source is accepted and stays as it was.
    EXPECT_EQ(op.apply(destination, source, 0), 1);
    EXPECT_EQ(SlotValues(source), sourceSlots);
    EXPECT_EQ(source->undoCount, 0u);
    FreeTPicture(destination);
    FreeTPicture(source);
  }
}

TEST_F(BooleansTest, OrWithBlackSourceGivesMarkersAndKeepsTilesInTheirPools) {
  // 3 tile rows by 2 tile columns of tiles, against 2 by 3 black markers: 2 by 2 in common.
  BitPicture black(64, 96);
  std::fill(black.pixels.begin(), black.pixels.end(), 1);
  TPicture* destination = MakePicture(RandomBlockPicture(96, 64, random_), UniformTiles::AsTiles);
  TPicture* source = MakePicture(black);
  BlockPool sourcePool = source->tilePool;
  std::vector<TileSlot> destinationSlots = SlotValues(destination);

  ASSERT_EQ(TPictureOrTPicture(destination, source, 0), 1);
  for (std::uint32_t r = 0; r < 2; ++r)
    for (std::uint32_t c = 0; c < 2; ++c) EXPECT_EQ(destination->rowDirectory[r][c], kBlackSlot);
  EXPECT_EQ(destination->rowDirectory[2][0], destinationSlots[4]);
  EXPECT_EQ(destination->rowDirectory[2][1], destinationSlots[5]);
  EXPECT_EQ(std::memcmp(&sourcePool, &source->tilePool, sizeof(BlockPool)), 0);

  // The four tiles went back to the destination's free list: once its chunk is full they are
  // handed out again.
  std::set<Tile*> returned;
  for (void* e = destination->tilePool.freeList; e != nullptr; e = *static_cast<void**>(e))
    returned.insert(static_cast<Tile*>(e));
  std::set<Tile*> replaced;
  for (std::uint32_t i : {0, 1, 2, 3}) replaced.insert(SlotTile(destinationSlots[i]));
  EXPECT_EQ(returned, replaced);
  FillLastChunk(destination);
  EXPECT_TRUE(returned.count(GetTPictureTile(destination)));
  FreeTPicture(destination);
  FreeTPicture(source);
}

TEST_F(BooleansTest, ConsumeEmptiesOnlyTheCommonRangeOfTheSource) {
  // 3 tile columns by 2 tile rows against 2 by 5: 2 by 2 in common.
  TPicture* destination = MakePicture(RandomBlockPicture(64, 96, random_));
  BitPicture sourceModel(160, 64);
  std::fill(sourceModel.pixels.begin(), sourceModel.pixels.end(), 1);
  TPicture* source = MakePicture(sourceModel, UniformTiles::AsTiles);
  std::vector<TileSlot> destinationSlots = SlotValues(destination);
  std::vector<TileSlot> sourceSlots = SlotValues(source);

  ASSERT_EQ(TPictureAndNotTPicture(destination, source, 1), 1);
  for (std::uint32_t i = 0; i < 10; ++i) {
    bool common = i / 2 < 2;
    EXPECT_EQ(source->rowDirectory[0][i], common ? kWhiteSlot : sourceSlots[i]) << i;
  }
  BitPicture white(64, 96);
  BitPicture after = ReadTileGrid(destination);
  for (std::uint32_t i = 0; i < 6; ++i) {
    if (i % 3 < 2) {
      EXPECT_TRUE(SameBlock(after, white, i / 3, i % 3)) << i;
    } else {
      EXPECT_EQ(destination->rowDirectory[0][i], destinationSlots[i]) << i;
    }
  }
  FreeTPicture(destination);
  FreeTPicture(source);
}

TEST_F(BooleansTest, NotMatchesModelAndLeptonicaAndTwiceRestores) {
  for (const Sizes& size : kSizes) {
    for (UniformTiles uniform : {UniformTiles::AsMarkers, UniformTiles::AsTiles}) {
      for (bool recording : {false, true}) {
        SCOPED_TRACE(testing::Message() << size.destinationRows << "x" << size.destinationColumns
                                        << (recording ? " recording" : ""));
        BitPicture model =
            RandomBlockPicture(size.destinationRows, size.destinationColumns, random_);
        TPicture* picture = MakePicture(model, uniform);
        if (recording) {
          ASSERT_EQ(UndoProtectTPicture(picture), 1);
        }
        BitPicture grid = ReadTileGrid(picture);

        ASSERT_EQ(NotTPicture(picture), 1);
        EXPECT_EQ(ReadTileGrid(picture), Not(grid));
        PixPtr inverted(pixInvert(nullptr, BooleansToPix(model).get()));
        EXPECT_EQ(ReadPixels(picture), BooleansFromPix(inverted.get()));
        if (recording) ExpectJournalConsistent(picture, grid);

        ASSERT_EQ(NotTPicture(picture), 1);
        EXPECT_EQ(ReadTileGrid(picture), grid);
        if (recording) {
          // Every slot changed, each with one entry over both calls.
          EXPECT_EQ(picture->undoCount, picture->tileCount);
          ExpectJournalConsistent(picture, grid);
        } else {
          EXPECT_EQ(CountSlots(picture).marked, 0u);
        }
        FreeTPicture(picture);
      }
    }
  }
}

TEST_F(BooleansTest, NotOnAnUnrecordedPictureDropsStrayMarks) {
  TPicture* picture = AllocTPicture(32, 64);
  TPictureSlots(picture)[0] = kWhiteSlot | kJournalMark;
  TPictureSlots(picture)[1] = kBlackSlot | kJournalMark;
  ASSERT_EQ(NotTPicture(picture), 1);
  EXPECT_EQ(TPictureSlots(picture)[0], kBlackSlot);
  EXPECT_EQ(TPictureSlots(picture)[1], kWhiteSlot);
  FreeTPicture(picture);
}

TEST_F(BooleansTest, PackingTurnsUniformTilesIntoMarkersKeepingPixelsAndMarks) {
  for (bool recording : {false, true}) {
    SCOPED_TRACE(recording ? "recording" : "not recording");
    BitPicture model = RandomBlockPicture(200, 170, random_);
    TPicture* picture = MakePicture(model, UniformTiles::AsTiles);
    BitPicture gridBeforeSteps = ReadTileGrid(picture);
    if (recording) {
      ASSERT_EQ(UndoProtectTPicture(picture), 1);
      // Journalled slots whose private tiles are uniform: a black row of blocks inverted.
      BitPicture stripe(200, 170);
      for (std::uint32_t x = 0; x < 170; ++x)
        for (std::uint32_t y = 0; y < 32; ++y) stripe.set(x, y, 1);
      TPicture* band = MakePicture(stripe);
      ASSERT_EQ(TPictureXorTPicture(picture, band, 0), 1);
      FreeTPicture(band);
    }
    BitPicture grid = ReadTileGrid(picture);
    std::uint32_t entries = picture->undoCount;
    std::vector<TileSlot> marks;
    for (TileSlot slot : SlotValues(picture)) marks.push_back(slot & kJournalMark);

    PackWhiteTPicture(picture);
    PackBlackTPicture(picture);

    EXPECT_EQ(ReadTileGrid(picture), grid);
    std::vector<TileSlot> after = SlotValues(picture);
    for (std::uint32_t i = 0; i < picture->tileCount; ++i) {
      EXPECT_EQ(after[i] & kJournalMark, marks[i]) << i;
      if (SlotIsTile(after[i])) {
        EXPECT_FALSE(IsTileWhite(SlotTile(after[i])) || IsTileBlack(SlotTile(after[i]))) << i;
      }
    }
    EXPECT_EQ(picture->undoCount, entries);
    if (recording) ExpectJournalConsistent(picture, gridBeforeSteps);
    FreeTPicture(picture);
  }
}

TEST_F(BooleansTest, PackingAWhitePictureLeavesOnlyWhiteMarkers) {
  TPicture* picture = MakePicture(BitPicture(70, 70), UniformTiles::AsTiles);
  // A partly black tile stays a tile.
  SlotTile(TPictureSlots(picture)[4])->words[3] = 0x80;
  PackWhiteTPicture(picture);
  PackBlackTPicture(picture);
  SlotCensus census = CountSlots(picture);
  EXPECT_EQ(census.white, 8u);
  EXPECT_EQ(census.tiles, 1u);
  EXPECT_TRUE(SlotIsTile(TPictureSlots(picture)[4]));
  FreeTPicture(picture);
}

// The AND of every 32 x 32 block of the grid with the pattern.
BitPicture AndWithPattern(const BitPicture& grid, const Tile& pattern) {
  BitPicture out = grid;
  for (std::uint32_t y = 0; y < grid.rows; ++y)
    for (std::uint32_t x = 0; x < grid.columns; ++x)
      out.set(x, y, grid.at(x, y) & TileWordPixel(pattern.words[y % 32], x % 32));
  return out;
}

Tile RandomTile(std::mt19937& random) {
  Tile tile;
  for (auto& word : tile.words) word = std::uint32_t(random());
  return tile;
}

TEST_F(BooleansTest, AndWithPatternTileMasksEveryBlock) {
  for (bool recording : {false, true}) {
    SCOPED_TRACE(recording ? "recording" : "not recording");
    TPicture* picture = MakePicture(RandomBlockPicture(150, 110, random_));
    if (recording) {
      ASSERT_EQ(UndoProtectTPicture(picture), 1);
    }
    BitPicture grid = ReadTileGrid(picture);
    SlotCensus before = CountSlots(picture);
    Tile pattern = RandomTile(random_);
    ASSERT_EQ(TPictureAndTile(picture, &pattern), 1);
    EXPECT_EQ(ReadTileGrid(picture), AndWithPattern(grid, pattern));
    if (recording) {
      EXPECT_EQ(picture->undoCount, before.black + before.tiles);
      ExpectJournalConsistent(picture, grid);
    }
    FreeTPicture(picture);
  }
}

TEST_F(BooleansTest, EqualsAndWritesTheAndWhereBothSourcesAreNotWhite) {
  const Sizes threeWay[] = {{90, 100, 90, 100}, {130, 75, 64, 140}};
  for (const Sizes& size : threeWay) {
    BitPicture firstModel =
        RandomBlockPicture(size.destinationRows, size.destinationColumns, random_);
    BitPicture secondModel = RandomBlockPicture(size.sourceRows, size.sourceColumns, random_);
    TPicture* first = MakePicture(firstModel);
    TPicture* second = MakePicture(secondModel, UniformTiles::AsTiles);
    // What the caller put in the destination stays where either source is white.
    TPicture* destination = MakePicture(RandomBlockPicture(100, 120, random_));
    BitPicture destinationGrid = ReadTileGrid(destination);
    std::uint32_t tileRows = std::min({destination->tileRows, first->tileRows, second->tileRows});
    std::uint32_t tileColumns =
        std::min({destination->tileColumns, first->tileColumns, second->tileColumns});
    BitPicture firstGrid = ReadTileGrid(first), secondGrid = ReadTileGrid(second);
    std::vector<TileSlot> firstSlots = SlotValues(first), secondSlots = SlotValues(second);

    ASSERT_EQ(TPictureEqualsTPictureAndTPicture(destination, first, second), 1);

    BitPicture expected = destinationGrid;
    BitPicture both = And(Crop(firstGrid, tileRows * 32, tileColumns * 32),
                          Crop(secondGrid, tileRows * 32, tileColumns * 32));
    for (std::uint32_t r = 0; r < tileRows; ++r) {
      for (std::uint32_t c = 0; c < tileColumns; ++c) {
        if (SlotIsWhite(first->rowDirectory[r][c]) || SlotIsWhite(second->rowDirectory[r][c]))
          continue;
        for (std::uint32_t y = r * 32; y < r * 32 + 32; ++y)
          for (std::uint32_t x = c * 32; x < c * 32 + 32; ++x) expected.set(x, y, both.at(x, y));
      }
    }
    EXPECT_EQ(ReadTileGrid(destination), expected);
    EXPECT_EQ(SlotValues(first), firstSlots);
    EXPECT_EQ(SlotValues(second), secondSlots);
    FreeTPicture(destination);

    if (size.destinationRows == size.sourceRows && size.destinationColumns == size.sourceColumns) {
      // On a cleared destination of the same size this is Leptonica's AND.
      destination = AllocTPicture(size.destinationRows, size.destinationColumns);
      ASSERT_EQ(TPictureEqualsTPictureAndTPicture(destination, first, second), 1);
      PixPtr both(pixAnd(nullptr, BooleansToPix(firstModel).get(), BooleansToPix(secondModel).get()));
      EXPECT_EQ(ReadPixels(destination), BooleansFromPix(both.get()));
      FreeTPicture(destination);
    }
    FreeTPicture(first);
    FreeTPicture(second);
  }
}

TEST_F(BooleansTest, EqualsAndRefusesARecordingDestination) {
  TPicture* first = MakePicture(RandomBlockPicture(64, 64, random_));
  TPicture* second = MakePicture(RandomBlockPicture(64, 64, random_));
  TPicture* destination = AllocTPicture(64, 64);
  ASSERT_EQ(UndoProtectTPicture(destination), 1);
  ErrorCapture capture;
  EXPECT_EQ(TPictureEqualsTPictureAndTPicture(destination, first, second), 0);
  EXPECT_EQ(RastLastError, 4);
  EXPECT_TRUE(capture.reported(4, "TPictureEqualsTPictureAndTPicture"));
  EXPECT_EQ(CountSlots(destination).white, 4u);
  EXPECT_EQ(CountSlots(destination).marked, 0u);

  // Protected but not recording: accepted.
  ASSERT_EQ(UndoDisableTPicture(destination), 1);
  EXPECT_EQ(TPictureEqualsTPictureAndTPicture(destination, first, second), 1);
  FreeTPicture(destination);
  FreeTPicture(first);
  FreeTPicture(second);
}

// ---- Running out of memory ----

// After a failure midway: for some k, the first k blocks of the range in visiting order hold
// their changed content and the rest (the failing block among them) their original content;
// sourceAsExpected(tile row, tile column, visited before the failure) checks the source side.
template <typename SourceCheck>
bool ChangedPrefixThenOriginal(const BitPicture& after, const BitPicture& changed,
                               const BitPicture& original, std::uint32_t tileRows,
                               std::uint32_t tileColumns, SourceCheck sourceAsExpected) {
  std::uint32_t count = tileRows * tileColumns;
  for (std::uint32_t k = 0; k < count; ++k) {
    bool consistent = true;
    for (std::uint32_t i = 0; i < count && consistent; ++i) {
      std::uint32_t r = i / tileColumns, c = i % tileColumns;
      consistent =
          SameBlock(after, i < k ? changed : original, r, c) && sourceAsExpected(r, c, i < k);
    }
    if (consistent) return true;
  }
  return false;
}

// Reports of one failed tile request: exactly one, code 1 under the allocator's name.
void ExpectOneTileFailureReported(const ErrorCapture& capture) {
  EXPECT_EQ(RastLastError, 1);
  ASSERT_EQ(capture.reports().size(), 1u);
  EXPECT_EQ(capture.reports()[0].first, 1);
  EXPECT_TRUE(capture.reports()[0].second == "CopyTile" ||
              capture.reports()[0].second == "AllocTPictureTile")
      << capture.reports()[0].second;
}

TEST_F(BooleansTest, CombiningOutOfMemoryLeavesTheFailingSlotAsItWas) {
  int failures = 0;
  for (const BooleanOp& op : kOps) {
    for (bool recording : {false, true}) {
      for (int consume : {0, 1}) {
        for (int room : {0, 7, 19}) {
          SCOPED_TRACE(testing::Message() << op.name << (recording ? " recording" : "")
                                          << (consume ? " consume" : "") << " room " << room);
          std::uint32_t seed = std::uint32_t(random_());
          for (std::uint64_t n = 1;; ++n) {
            std::mt19937 pictures(seed);
            TPicture* destination = MakePicture(RandomBlockPicture(250, 190, pictures));
            TPicture* source =
                MakePicture(RandomBlockPicture(200, 230, pictures), UniformTiles::AsTiles);
            if (recording) {
              ASSERT_EQ(UndoProtectTPicture(destination), 1);
            }
            FillLastChunk(destination, room);
            std::uint32_t tileRows = CommonTileRows(destination, source);
            std::uint32_t tileColumns = CommonTileColumns(destination, source);
            BitPicture original = ReadTileGrid(destination);
            BitPicture sourceGrid = ReadTileGrid(source);
            std::vector<TileSlot> sourceSlots = SlotValues(source);
            BitPicture combined = ExpectedGrid(op, original, sourceGrid, tileRows, tileColumns);

            ErrorCapture capture;
            int result = 0;
            bool injected = RunWithNthAllocationFailing(
                n, [&] { result = op.apply(destination, source, consume); });

            BitPicture after = ReadTileGrid(destination);
            if (result == 1) {
              EXPECT_FALSE(injected);
              EXPECT_EQ(after, combined);
            } else {
              ++failures;
              EXPECT_TRUE(injected);
              ExpectOneTileFailureReported(capture);
              // Slots before the failing one are combined (and consumed), the failing one and
              // all after it are as they were.
              EXPECT_TRUE(ChangedPrefixThenOriginal(
                  after, combined, original, tileRows, tileColumns,
                  [&](std::uint32_t r, std::uint32_t c, bool visited) {
                    TileSlot expected =
                        consume && visited ? kWhiteSlot : sourceSlots[r * source->tileColumns + c];
                    return source->rowDirectory[r][c] == expected;
                  }));
              for (std::uint32_t r = 0; r < destination->tileRows; ++r)
                for (std::uint32_t c = tileRows > r ? tileColumns : 0; c < destination->tileColumns;
                     ++c)
                  EXPECT_TRUE(SameBlock(after, original, r, c)) << "outside the common range";
              if (recording) {
                ExpectJournalConsistent(destination, original);
              } else {
                EXPECT_EQ(CountSlots(destination).marked, 0u)
                    << "mark left on an unrecorded picture";
              }
            }
            FreeTPicture(destination);
            FreeTPicture(source);
            if (!injected) break;
          }
        }
      }
    }
  }
  EXPECT_GT(failures, 40);
}

TEST_F(BooleansTest, NotOutOfMemoryRestoresTheContent) {
  int failures = 0;
  for (int room : {0, 3, 11, 25}) {
    SCOPED_TRACE(testing::Message() << "room " << room);
    std::uint32_t seed = std::uint32_t(random_());
    for (std::uint64_t n = 1;; ++n) {
      std::mt19937 pictures(seed);
      TPicture* picture = MakePicture(RandomBlockPicture(300, 260, pictures));
      ASSERT_EQ(UndoProtectTPicture(picture), 1);
      // Some slots already journalled by an earlier step of the same recording.
      TPicture* earlier = MakePicture(RandomBlockPicture(300, 260, pictures));
      ASSERT_EQ(TPictureOrTPicture(picture, earlier, 0), 1);
      FreeTPicture(earlier);
      FillLastChunk(picture, room);
      BitPicture grid = ReadTileGrid(picture);
      std::uint32_t entriesBefore = picture->undoCount;

      ErrorCapture capture;
      int result = 0;
      bool injected = RunWithNthAllocationFailing(n, [&] { result = NotTPicture(picture); });

      if (result == 1) {
        EXPECT_EQ(ReadTileGrid(picture), Not(grid));
      } else {
        ++failures;
        EXPECT_TRUE(injected);
        EXPECT_EQ(RastLastError, 1);
        EXPECT_TRUE(capture.reported(1, "AllocTPictureTile"));
        EXPECT_EQ(ReadTileGrid(picture), grid);
        EXPECT_EQ(CountSlots(picture).marked, picture->undoCount);
        EXPECT_GE(picture->undoCount, entriesBefore);
        UndoToggleTPicture(picture);
        UndoToggleTPicture(picture);
        EXPECT_EQ(ReadTileGrid(picture), grid);
      }
      FreeTPicture(picture);
      if (!injected) break;
    }
  }
  EXPECT_GE(failures, 4);
}

TEST_F(BooleansTest, NotWithoutItsSpareTileChangesNothing) {
  TPicture* picture = MakePicture(RandomBlockPicture(100, 100, random_));
  ASSERT_EQ(UndoProtectTPicture(picture), 1);
  FillLastChunk(picture);
  std::vector<TileSlot> slots = SlotValues(picture);
  ErrorCapture capture;
  heapfault::FailNthAllocation(1);
  EXPECT_EQ(NotTPicture(picture), 0);
  heapfault::FailNthAllocation(0);
  EXPECT_TRUE(capture.reported(1, "AllocTPictureTile"));
  EXPECT_EQ(SlotValues(picture), slots);
  EXPECT_EQ(picture->undoCount, 0u);
  FreeTPicture(picture);
}

TEST_F(BooleansTest, EqualsAndOutOfMemoryClearsTheDestination) {
  int failures = 0;
  std::uint32_t seed = std::uint32_t(random_());
  for (std::uint64_t n = 1;; ++n) {
    std::mt19937 pictures(seed);
    TPicture* first = MakePicture(RandomBlockPicture(300, 200, pictures));
    TPicture* second = MakePicture(RandomBlockPicture(300, 200, pictures));
    TPicture* destination = MakePicture(RandomBlockPicture(300, 200, pictures));
    FillLastChunk(destination);

    ErrorCapture capture;
    int result = 0;
    bool injected = RunWithNthAllocationFailing(
        n, [&] { result = TPictureEqualsTPictureAndTPicture(destination, first, second); });
    if (result == 0) {
      ++failures;
      EXPECT_TRUE(capture.reported(1, "CopyTile"));
      EXPECT_EQ(CountSlots(destination).white, destination->tileCount);
    }
    FreeTPicture(first);
    FreeTPicture(second);
    FreeTPicture(destination);
    if (!injected) break;
  }
  EXPECT_GE(failures, 1);
}

TEST_F(BooleansTest, AndWithPatternOutOfMemoryLeavesTheFailingSlotAsItWas) {
  int failures = 0;
  for (bool recording : {false, true}) {
    std::uint32_t seed = std::uint32_t(random_());
    for (std::uint64_t n = 1;; ++n) {
      std::mt19937 pictures(seed);
      TPicture* picture = MakePicture(RandomBlockPicture(300, 200, pictures));
      if (recording) {
        ASSERT_EQ(UndoProtectTPicture(picture), 1);
      }
      FillLastChunk(picture);
      Tile pattern = RandomTile(pictures);
      BitPicture grid = ReadTileGrid(picture);
      BitPicture masked = AndWithPattern(grid, pattern);

      ErrorCapture capture;
      int result = 0;
      bool injected =
          RunWithNthAllocationFailing(n, [&] { result = TPictureAndTile(picture, &pattern); });
      if (result == 0) {
        ++failures;
        ExpectOneTileFailureReported(capture);
        EXPECT_TRUE(ChangedPrefixThenOriginal(
            ReadTileGrid(picture), masked, grid, picture->tileRows, picture->tileColumns,
            [](std::uint32_t, std::uint32_t, bool) { return true; }));
        if (recording) {
          ExpectJournalConsistent(picture, grid);
        } else {
          EXPECT_EQ(CountSlots(picture).marked, 0u);
        }
      }
      FreeTPicture(picture);
      if (!injected) break;
    }
  }
  EXPECT_GE(failures, 2);
}

}  // namespace

}  // namespace picture_booleans_test
