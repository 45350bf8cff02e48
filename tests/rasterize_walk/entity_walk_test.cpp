// The entity walk on the editing fixture image (one drawing unit per pixel): JBURN's and
// JRASTER's burn, JRUB's selection, what each mode keeps of the drawing, pen widths, block
// arrays, explodes the host accepts or refuses, and drawings that cannot be wholly burnt.
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <numbers>
#include <string>
#include <vector>

#include "commands/rub_slice_commands.h"
#include "frame/dcl_dialogs.h"
#include "frame/life_cycle.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/group_entity.h"
#include "platform/host/database/selection_set.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/script_session.h"
#include "rasterize/entity_walk.h"
#include "rasterize/rasterize_entities.h"
#include "tests/rasterize/burn_fixture.h"

namespace rasterize_walk_entity_walk_test {

namespace {

using jovhost::ScopedAnswers;

std::string Narrow(const wchar_t* text) { return std::string(text, text + std::wcslen(text)); }

class EntityWalkTest : public BurnTest {
 protected:
  void SetUp() override {
    BurnTest::SetUp();
    if (IsSkipped()) return;
    HostVersion = 0;  // the pen width is asked on the command line
    RasterizeSettings.saveVectors = 0;
    BurnAllEntities = 0;
    ImageRecord& record = *CurrentImageRecord;
    record.lineWidth = 3;
    record.secondLineWidth = 3;
    record.lineWidthIsDefault = 0;
    record.secondWidthIsDefault = 0;
    for (int i = 0; i < kPenTableSize; ++i) record.penTable[i] = {100 + i, 0.01};
  }

  // A new entity from (type, value) pairs; its name.
  template <typename... Groups>
  std::vector<std::int64_t> Make(Groups... groups) {
    resbuf* list = zcutBuildList(groups..., 0);
    EXPECT_NE(list, nullptr);
    EXPECT_EQ(zcdbEntMake(list), RTNORM);
    zcutRelRb(list);
    zds_name last = {0, 0};
    EXPECT_EQ(zcdbEntLast(last), RTNORM);
    return {last[0], last[1]};
  }

  // A line between two grid points.
  std::vector<std::int64_t> Line(GridPoint a, GridPoint b, int colour = 256) {
    const double p[3] = {a.x, kHeight - a.y, 0}, q[3] = {b.x, kHeight - b.y, 0};
    return Make(RTDXF0, L"LINE", 10, p, 11, q, 62, colour);
  }

  // A block of the drawing holding the entities the function adds to it.
  template <typename Fill>
  void Block(const wchar_t* name, Fill fill) {
    ZcDbBlockTable* table = nullptr;
    ASSERT_EQ(zcdbHostApplicationServices()->workingDatabase()->getBlockTable(table, ZcDb::kForWrite), Zcad::eOk);
    auto* record = new ZcDbBlockTableRecord;
    ASSERT_EQ(record->setName(name), Zcad::eOk);
    ZcDbObjectId id;
    ASSERT_EQ(table->add(id, record), Zcad::eOk);
    table->close();
    fill(record);
    record->close();
  }

  static void AddToBlock(ZcDbBlockTableRecord* block, ZcDbEntity* entity) {
    ASSERT_EQ(block->appendZcDbEntity(entity), Zcad::eOk);
    entity->close();
  }

  static bool Erased(const std::vector<std::int64_t>& name) {
    ZcDbObjectId id;
    const zds_name entity = {name[0], name[1]};
    return zcdbGetObjectId(id, entity) == Zcad::eOk && id.isErased();
  }

  // Every entity of the drawing that is not erased, the image entity included.
  static int LiveEntities() {
    int count = 0;
    zds_name current = {0, 0}, next = {0, 0};
    for (int s = zcdbEntNext(nullptr, next); s == RTNORM; s = zcdbEntNext(current, next)) {
      current[0] = next[0];
      current[1] = next[1];
      ++count;
    }
    return count;
  }

  // JRUB over every entity of the image's window (the image entity itself is not inside it).
  int RubAll() {
    ScopedAnswers answers({L"W 1,1 " + std::to_wstring(kWidth - 1) + L"," + std::to_wstring(kHeight - 1), L""});
    return CmdJRUB();
  }

  // JBURN's walk: every entity, the pen width typed, keep vectors answered.
  int BurnAll(const wchar_t* width, const wchar_t* keep) {
    BurnAllEntities = 1;
    ScopedAnswers answers({width, keep});
    return RasterizeEntities(0);
  }
};

TEST_F(EntityWalkTest, PenWidthsFollowThePenTableInInchesAndLineWidthsInDrawingUnits) {
  ImageRecord& record = *CurrentImageRecord;
  struct Case {
    const char* what;
    double resolution, unitsPerInch, lineWidth;
    int colour, pixels;
  } cases[] = {
      {"pen 1 of 0.02 inch at 300 dpi", 300, 1, 0.01, 1, 6},
      {"pen 20 without entry: the line width", 300, 1, 0.01, 20, 3},
      {"a width past the largest pen", 300, 1, 1000, 20, 32767},
      {"a width that rounds to nothing", 300, 1, 0.0001, 20, 1},
      {"metric drawing, 0.5 mm without pen entry", 254, 25.4, 0.5, 20, 5},
      {"metric drawing, pen 1 still in inches", 254, 25.4, 0.5, 1, 5},
  };
  record.penTable[0] = {1, 0.02};
  for (const Case& c : cases) {
    record.resolution = c.resolution;
    record.unitsPerInch = c.unitsPerInch;
    record.lineWidth = c.lineWidth;
    record.secondLineWidth = c.lineWidth;
    EXPECT_EQ(PenWidthForColor(c.colour, 1), c.pixels) << c.what;
    EXPECT_EQ(PenWidthForColor(c.colour, 0), c.pixels) << c.what << " (selection mode)";
  }
}

TEST_F(EntityWalkTest, BurnDrawsEveryEntityAndErasesItUnlessVectorsAreKept) {
  const auto line = Line({20, 20}, {150, 20});
  const auto image = std::vector<std::int64_t>{0, 0};
  const int before = LiveEntities();
  ASSERT_EQ(BurnAll(L"3", L"N"), 1) << transcript.take();
  EXPECT_EQ(CurrentImageRecord->penWidthPixels, 3);
  EXPECT_TRUE(Covers(StrokeFigure().Segment({20, 20}, {150, 20}), 3));
  EXPECT_TRUE(Erased(line));
  EXPECT_EQ(LiveEntities(), before - 1) << "the image entity is skipped and kept";
  const std::string said = transcript.take();
  EXPECT_NE(said.find(" 1 " + Narrow(PromptText(326))), std::wstring::npos) << said;
  EXPECT_EQ(said.find(Narrow(PromptText(22))), std::wstring::npos) << said;
  EXPECT_EQ(BurnAllEntities, 0) << "the burn of every entity is one-shot";

  const auto kept = Line({20, 60}, {150, 60});
  ASSERT_EQ(BurnAll(L"1", L"Y"), 1);
  EXPECT_FALSE(Erased(kept));
  EXPECT_TRUE(Covers(StrokeFigure().Segment({20, 20}, {150, 20}).Segment({20, 60}, {150, 60}), 3));
  EXPECT_EQ(RasterizeSettings.saveVectors, 1) << "the answer stays for the next command";
  (void)image;
}

TEST_F(EntityWalkTest, CancelledWidthQuestionBurnsNothing) {
  const auto line = Line({20, 20}, {150, 20});
  BurnAllEntities = 1;
  ScopedAnswers answers({L"^C"});
  EXPECT_EQ(RasterizeEntities(0), 0);
  EXPECT_EQ(BurntCount(), 0);
  EXPECT_FALSE(Erased(line));
}

TEST_F(EntityWalkTest, SelectionModeSelectsUnderTheStrokesAndKeepsTheEntities) {
  // A line along the fixture's bar: the rub erases the bar but for a fringe.
  const auto line = Line({double(kBarLeft), kBarTop + 1.5}, {double(kBarRight), kBarTop + 1.5});
  CurrentImageRecord->secondLineWidth = 5;
  CurrentImageRecord->lineWidth = 2.5;
  {
    ScopedAnswers answers({L"#" + [&] {
                             wchar_t handle[32];
                             std::swprintf(handle, 32, L"%llX", static_cast<unsigned long long>(line[0]));
                             return std::wstring(handle);
                           }(),
                           L""});
    ASSERT_EQ(CmdJRUB(), 1) << transcript.take();
  }
  const BitPicture now = EnginePixels();
  int left = 0;
  for (int r = kBarTop; r < kBarTop + kBarRows; ++r)
    for (int c = kBarLeft + 1; c < kBarRight - 1; ++c) left += now.at(c, r) ? 1 : 0;
  EXPECT_EQ(left, 0);
  EXPECT_FALSE(Erased(line));
  EXPECT_EQ(CurrentImageRecord->lineWidth, 2.5) << "the burn keeps offering its own width";
}

TEST_F(EntityWalkTest, RubOverBurntEntitiesLeavesNoFringeAndKeepsThem) {
  const auto line = Line({20, 20}, {150, 70});
  const double centre[3] = {100, kHeight - 100.0, 0};
  const auto circle = Make(RTDXF0, L"CIRCLE", 10, centre, 40, 25.0);
  ASSERT_EQ(BurnAll(L"3", L"Y"), 1);
  ASSERT_GT(BurntCount(), 300);
  CurrentImageRecord->secondLineWidth = 3;
  ASSERT_EQ(RubAll(), 1) << transcript.take();
  // The rub takes the strokes the burn made with the same pen but for a fringe of at most one
  // pixel beyond the pen's reach; what the fixture held far from the strokes stays.
  const StrokeFigure figure = StrokeFigure().Segment({20, 20}, {150, 70}).Sampled(
      [](double t) { return GridPoint{100 + 25 * std::cos(t), 100 - 25 * std::sin(t)}; }, 0, 2 * std::numbers::pi);
  const double reach = 1.5 * std::numbers::sqrt2 + 1;
  const BitPicture burnt = Burnt(), now = EnginePixels();
  int fringe = 0, lost = 0;
  for (int r = 0; r < kHeight; ++r)
    for (int c = 0; c < kWidth; ++c) {
      const double distance = figure.Distance({c + 0.5, r + 0.5});
      if (burnt.at(c, r) && distance > reach) ++fringe;
      if (original.at(c, r) && !now.at(c, r) && distance > 2 * reach) ++lost;
    }
  EXPECT_EQ(fringe, 0);
  EXPECT_LE(BurntCount(), 10);
  EXPECT_EQ(lost, 0);
  EXPECT_FALSE(Erased(line));
  EXPECT_FALSE(Erased(circle));
}

TEST_F(EntityWalkTest, BlockArrayDrawsEveryCellAndCountsItsContentsPerCell) {
  Block(L"CELL", [](ZcDbBlockTableRecord* block) {
    AddToBlock(block, new ZcDbLine({0, 0, 0}, {10, 0, 0}));
    AddToBlock(block, new ZcDbLine({0, 0, 0}, {0, 10, 0}));
  });
  const double at[3] = {20, kHeight - 40.0, 0};
  // Three columns 30 apart and no row count.
  const auto insert = Make(RTDXF0, L"INSERT", 2, L"CELL", 10, at, 70, 3, 44, 30.0);
  ASSERT_EQ(BurnAll(L"1", L"N"), 1);
  StrokeFigure figure;
  for (int column = 0; column < 3; ++column) {
    const double x = 20 + 30 * column;
    figure.Segment({x, 40}, {x + 10, 40}).Segment({x, 40}, {x, 30});
  }
  EXPECT_TRUE(Covers(figure, 1));
  EXPECT_TRUE(Erased(insert));
  const std::string said = transcript.take();
  EXPECT_NE(said.find(" 6 " + Narrow(PromptText(326))), std::wstring::npos) << said;
}

TEST_F(EntityWalkTest, ArrayCellsStackedOnOneAnotherAreDrawnOnce) {
  Block(L"CELL", [](ZcDbBlockTableRecord* block) { AddToBlock(block, new ZcDbLine({0, 0, 0}, {10, 0, 0})); });
  const double at[3] = {20, kHeight - 40.0, 0};
  // The largest array a reference holds, with no spacing: every cell lies on the first, so the
  // walk draws one cell instead of a billion identical ones.
  const auto stacked = Make(RTDXF0, L"INSERT", 2, L"CELL", 10, at, 70, 32767, 71, 32767);
  // Rows 20 apart and columns stacked: one cell per row.
  const double below[3] = {60, kHeight - 100.0, 0};
  const auto rows = Make(RTDXF0, L"INSERT", 2, L"CELL", 10, below, 70, 32767, 71, 2, 45, 20.0);
  ASSERT_EQ(BurnAll(L"1", L"N"), 1);
  EXPECT_TRUE(Covers(StrokeFigure()
                         .Segment({20, 40}, {30, 40})
                         .Segment({60, 100}, {70, 100})
                         .Segment({60, 80}, {70, 80}),
                     1));
  EXPECT_TRUE(Erased(stacked));
  EXPECT_TRUE(Erased(rows));
  const std::string said = transcript.take();
  EXPECT_NE(said.find(" 3 " + Narrow(PromptText(326))), std::wstring::npos) << said;
}

// A block whose strokes reach beyond its points: a wide bulged polyline and, turned and scaled,
// a reference of a block with a circle.
class ArrayWindowTest : public EntityWalkTest {
 protected:
  static constexpr double kColumnSpacing = 40, kRowSpacing = 34, kTurn = 0.3;
  static constexpr double kFirstX = -60, kFirstY = -50;

  void SetUp() override {
    EntityWalkTest::SetUp();
    if (IsSkipped()) return;
    Block(L"RING", [](ZcDbBlockTableRecord* block) {
      auto* circle = new ZcDbCircle;
      circle->setRadius(3);
      AddToBlock(block, circle);
    });
    ZcDbObjectId ring;
    {
      ZcDbBlockTable* table = nullptr;
      ASSERT_EQ(zcdbHostApplicationServices()->workingDatabase()->getBlockTable(table, ZcDb::kForRead), Zcad::eOk);
      ASSERT_EQ(table->getAt(L"RING", ring), Zcad::eOk);
      table->close();
    }
    Block(L"CELL", [ring](ZcDbBlockTableRecord* block) {
      auto* polyline = new ZcDbPolyline;
      polyline->addVertexAt(0, {0, 0}, 1.0, 5, 5);
      polyline->addVertexAt(1, {8, 0}, 0, 5, 5);
      AddToBlock(block, polyline);
      auto* reference = new ZcDbBlockReference;
      reference->setBlockTableRecord(ring);
      reference->setPosition({10, 12, 0});
      reference->setScaleFactors({1.5, 1.5, 1});
      reference->setRotation(0.4);
      AddToBlock(block, reference);
    });
  }

  // A fresh fixture image, one drawing unit per pixel again.
  void Fresh() {
    Reactivate();
    CurrentImageRecord->resolution = 1;
    CurrentImageRecord->unitsPerInch = 1;
  }

  // The array of CELL, turned, its first cell below and left of the image unless placed.
  void Array(int columns, int rows, double columnSpacing = kColumnSpacing, double rowSpacing = kRowSpacing,
             double x = kFirstX, double y = kFirstY) {
    const double at[3] = {x, y, 0};
    Make(RTDXF0, L"INSERT", 2, L"CELL", 10, at, 50, kTurn, 70, columns, 71, rows, 44, columnSpacing, 45, rowSpacing);
  }

  // The same cells as references of one cell each, where the array places them.
  void Cells(int columns, int rows) {
    const double c = std::cos(kTurn), s = std::sin(kTurn);
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < columns; ++column) {
        const double dx = column * kColumnSpacing, dy = row * kRowSpacing;
        const double at[3] = {kFirstX + dx * c - dy * s, kFirstY + dx * s + dy * c, 0};
        Make(RTDXF0, L"INSERT", 2, L"CELL", 10, at, 50, kTurn);
      }
  }
};

TEST_F(ArrayWindowTest, CellsThatCannotReachTheImageArePassedOverTheOthersDrawnAsOneByOne) {
  // The largest array a reference holds: a few dozen of its billion cells reach the image.
  Array(32767, 32767);
  ASSERT_EQ(BurnAll(L"3", L"N"), 1);
  const BitPicture huge = EnginePixels();
  // Cells beyond the 10th column or the 9th row lie wholly beyond the image.
  Fresh();
  Array(10, 9);
  ASSERT_EQ(BurnAll(L"3", L"N"), 1);
  const BitPicture small = EnginePixels();
  Fresh();
  Cells(10, 9);
  ASSERT_EQ(BurnAll(L"3", L"N"), 1);
  const BitPicture oneByOne = EnginePixels();
  EXPECT_TRUE(small == oneByOne);
  EXPECT_TRUE(huge == small);
  int burnt = 0;
  for (int r = 0; r < kHeight; ++r)
    for (int c = 0; c < kWidth; ++c) burnt += oneByOne.at(c, r) != original.at(c, r);
  EXPECT_GT(burnt, 2000) << "cells cross every edge of the image";
}

TEST_F(ArrayWindowTest, AnArrayWithTooManyCellsOnTheImageIsRefusedAndKept) {
  // Like any entity the burn cannot draw, the array is kept and named in its message, and the
  // burn answers 0 so that its command reports the failure.
  // A thousandth of a unit apart, every cell lies on the image.
  Array(32767, 32767, 0.001, 0.001, 80, 80);
  zds_name array = {0, 0};
  ASSERT_EQ(zcdbEntLast(array), RTNORM);
  ASSERT_EQ(BurnAll(L"3", L"N"), 0);
  EXPECT_FALSE(Erased({array[0], array[1]}));
  EXPECT_TRUE(EnginePixels() == original) << "nothing of it is drawn";
  const std::string said = transcript.take();
  EXPECT_NE(said.find("The array of block CELL puts 1073676289 cells on the image: too many to draw"),
            std::string::npos)
      << said;
}

TEST_F(EntityWalkTest, ARingTooLargeToDrawIsRefusedAndKeptTheRestBurns) {
  // A circle crossing the image with a radius far beyond it is refused as too large, said so and
  // not as a shortage of memory; it stays in the drawing and the line beside it burns.
  const auto line = Line({20, 20}, {150, 20});
  const double centre[3] = {100, 60 - 1e9, 0};
  const auto circle = Make(RTDXF0, L"CIRCLE", 10, centre, 40, 1e9);
  ASSERT_EQ(BurnAll(L"1", L"N"), 0);
  const std::string said = transcript.take();
  EXPECT_NE(said.find("The value is too large."), std::string::npos) << said;
  EXPECT_EQ(said.find(Narrow(PromptText(22))), std::string::npos) << said;
  EXPECT_TRUE(Erased(line));
  EXPECT_FALSE(Erased(circle));
  EXPECT_TRUE(BlackNear(Burnt(), {150, 20}));
  EXPECT_FALSE(BlackNear(Burnt(), {100, 60}));
}

TEST_F(EntityWalkTest, DimensionIsBurntThroughItsBlockAndNoPartStays) {
  Block(L"*D1", [](ZcDbBlockTableRecord* block) {
    AddToBlock(block, new ZcDbLine({20, 100, 0}, {120, 100, 0}));
    AddToBlock(block, new ZcDbLine({20, 95, 0}, {20, 105, 0}));
  });
  const double p[3] = {20, 100, 0};
  const auto dimension = Make(RTDXF0, L"DIMENSION", 2, L"*D1", 10, p);
  const int before = LiveEntities();
  ASSERT_EQ(BurnAll(L"1", L"N"), 1);
  EXPECT_TRUE(Covers(StrokeFigure().Segment({20, 60}, {120, 60}).Segment({20, 65}, {20, 55}), 1));
  EXPECT_TRUE(Erased(dimension));
  EXPECT_EQ(LiveEntities(), before - 1) << "no exploded part remains";

  // Keeping the vectors brings the dimension back; in either mode no part remains.
  const auto again = Make(RTDXF0, L"DIMENSION", 2, L"*D1", 10, p);
  const int now = LiveEntities();
  ASSERT_EQ(BurnAll(L"1", L"Y"), 1);
  EXPECT_FALSE(Erased(again));
  EXPECT_EQ(LiveEntities(), now);
}

TEST_F(EntityWalkTest, WhatCannotBeBurntIsKeptAndTheRestBurns) {
  const auto line = Line({20, 20}, {150, 20});
  // The host refuses to explode a multi-line text: it stays as it was.
  const double p[3] = {30, 60, 0};
  const auto mtext = Make(RTDXF0, L"MTEXT", 10, p, 40, 5.0, 1, L"NOTE");
  // A block that contains itself.
  Block(L"LOOP", [](ZcDbBlockTableRecord* block) {
    AddToBlock(block, new ZcDbLine({0, 0, 0}, {5, 5, 0}));
    auto* inner = new ZcDbBlockReference;
    AddToBlock(block, inner);
  });
  {
    // The inner reference names its own block once the block exists.
    ZcDbBlockTable* table = nullptr;
    ASSERT_EQ(zcdbHostApplicationServices()->workingDatabase()->getBlockTable(table, ZcDb::kForRead), Zcad::eOk);
    ZcDbBlockTableRecord* loop = nullptr;
    ASSERT_EQ(table->getAt(L"LOOP", loop, ZcDb::kForRead), Zcad::eOk);
    table->close();
    ZcDbBlockReference* inner = nullptr;
    ASSERT_EQ(zcdbOpenObject(inner, loop->entityIds().at(1), ZcDb::kForWrite), Zcad::eOk);
    inner->setBlockTableRecord(loop->objectId());
    inner->setPosition({1, 1, 0});
    inner->close();
    loop->close();
  }
  const double q[3] = {100, 100, 0};
  const auto insert = Make(RTDXF0, L"INSERT", 2, L"LOOP", 10, q);
  // A kind no table names, as a newer drawing may hold.
  ZcDbBlockTableRecord* space = nullptr;
  ASSERT_EQ(zcdbOpenObject(space, zcdbHostApplicationServices()->workingDatabase()->modelSpaceId(), ZcDb::kForWrite), Zcad::eOk);
  auto* gadget = new ZcDbGroupEntity(L"JOV_GADGET");
  ZcDbObjectId gadgetId;
  ASSERT_EQ(space->appendZcDbEntity(gadgetId, gadget), Zcad::eOk);
  gadget->close();
  space->close();
  const auto circle = Make(RTDXF0, L"CIRCLE", 10, q, 40, 20.0);

  // A block whose multi-line text is drawn through a temporary copy the host will not explode.
  Block(L"NOTED", [](ZcDbBlockTableRecord* block) {
    auto* note = new ZcDbGroupEntity(L"MTEXT");
    ASSERT_EQ(note->setGroups({DxfPoint(10, 0, 0), DxfReal(40, 5), DxfText(1, L"X")}), Zcad::eOk);
    AddToBlock(block, note);
  });
  const double r[3] = {150, 30, 0};
  const auto noted = Make(RTDXF0, L"INSERT", 2, L"NOTED", 10, r);
  const int live = LiveEntities();

  // The burn says what it left and answers 0, so that its command reports the failure.
  ASSERT_EQ(BurnAll(L"1", L"N"), 0);
  const std::string said = transcript.take();
  EXPECT_NE(said.find(Narrow(PromptText(22))), std::wstring::npos) << said;
  EXPECT_FALSE(Erased(noted));
  EXPECT_EQ(LiveEntities(), live - 2) << "the line and the circle go; no temporary copy stays";
  EXPECT_TRUE(Erased(line));
  EXPECT_TRUE(Erased(circle));
  EXPECT_FALSE(Erased(mtext));
  EXPECT_FALSE(Erased(insert));
  EXPECT_FALSE(gadgetId.isErased());
  EXPECT_TRUE(BlackNear(Burnt(), {150, 20}));
  EXPECT_TRUE(BlackNear(Burnt(), {120, 60}));  // the circle's right side

  // Kept vectors and the rub's selection keep everything, the refused explode included.
  for (int mode = 0; mode < 2; ++mode) {
    const int before = LiveEntities();
    if (mode == 0) {
      ASSERT_EQ(BurnAll(L"1", L"Y"), 0);
    } else {
      ASSERT_EQ(RubAll(), 1);
    }
    EXPECT_EQ(LiveEntities(), before) << (mode == 0 ? "keep vectors" : "rub");
    EXPECT_FALSE(Erased(mtext));
  }
}

TEST_F(EntityWalkTest, RubBringsAnExplodedDimensionBackAndLeavesNoPart) {
  Block(L"*D2", [](ZcDbBlockTableRecord* block) { AddToBlock(block, new ZcDbLine({20, 100, 0}, {120, 100, 0})); });
  const double p[3] = {20, 100, 0};
  const auto dimension = Make(RTDXF0, L"DIMENSION", 2, L"*D2", 10, p);
  const int before = LiveEntities();
  ASSERT_EQ(RubAll(), 1) << transcript.take();
  EXPECT_FALSE(Erased(dimension));
  EXPECT_EQ(LiveEntities(), before);
}

}  // namespace

}  // namespace rasterize_walk_entity_walk_test
