// Entities made, read, changed and erased through result-buffer lists, as the entity makers
// and the rasterizer use them.
#include <gtest/gtest.h>

#include <memory>

#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/symbol_tables.h"

namespace host_database_entity_lists_test {

namespace {

class EntityLists : public ::testing::Test {
 protected:
  void SetUp() override { zcdbHostApplicationServices()->setWorkingDatabase(db_.get()); }
  void TearDown() override { zcdbHostApplicationServices()->setWorkingDatabase(nullptr); }

  static const resbuf* Find(const resbuf* list, int code) {
    for (; list; list = list->rbnext)
      if (list->restype == code) return list;
    return nullptr;
  }

  // A line appended to the block.
  static ZcDbObjectId AppendLine(ZcDbObjectId space) {
    ZcDbBlockTableRecord* record = nullptr;
    EXPECT_EQ(zcdbOpenObject(record, space, ZcDb::kForWrite), Zcad::eOk);
    auto* line = new ZcDbLine(ZcGePoint3d(0, 0, 0), ZcGePoint3d(1, 1, 0));
    ZcDbObjectId id;
    EXPECT_EQ(record->appendZcDbEntity(id, line), Zcad::eOk);
    line->close();
    record->close();
    return id;
  }

  std::unique_ptr<ZcDbDatabase> db_ = std::make_unique<ZcDbDatabase>();
};

const double kOrigin[3] = {0, 0, 0};
const double kEnd[3] = {100, 6, 0};

TEST_F(EntityLists, MakeReadChangeAndErase) {
  zds_name none;
  EXPECT_EQ(zcdbEntLast(none), RTERROR);
  resbuf* list = zcutBuildList(RTDXF0, L"LINE", 8, L"Vectors", 10, kOrigin, 11, kEnd, 62, 5, 0);
  ASSERT_EQ(zcdbEntMake(list), RTNORM);
  zcutRelRb(list);
  zds_name line;
  ASSERT_EQ(zcdbEntLast(line), RTNORM);
  resbuf* got = zcdbEntGet(line);
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(Find(got, RTDXF0)->resval.rstring, L"LINE");
  // A layer named by the list is made when the drawing lacks it.
  EXPECT_STREQ(Find(got, 8)->resval.rstring, L"Vectors");
  EXPECT_EQ(Find(got, 62)->resval.rint, 5);
  EXPECT_EQ(Find(got, 11)->resval.rpoint[1], 6.0);
  // The list read back changes the entity when its groups change.
  const_cast<resbuf*>(Find(got, 11))->resval.rpoint[1] = 7.5;
  EXPECT_EQ(zcdbEntMod(got), RTNORM);
  zcutRelRb(got);
  ZcDbObjectId id;
  ASSERT_EQ(zcdbGetObjectId(id, line), Zcad::eOk);
  ZcDbLine* object = nullptr;
  ASSERT_EQ(zcdbOpenObject(object, id, ZcDb::kForRead), Zcad::eOk);
  EXPECT_EQ(object->endPoint().y, 7.5);
  object->close();
  // Erasing toggles; an erased entity has no list.
  EXPECT_EQ(zcdbEntDel(line), RTNORM);
  EXPECT_EQ(zcdbEntGet(line), nullptr);
  EXPECT_EQ(zcdbEntLast(none), RTERROR);
  EXPECT_EQ(zcdbEntDel(line), RTNORM);
  EXPECT_EQ(zcdbEntLast(none), RTNORM);
}

// The last entity is the newest one of model or paper space: newer objects of other kinds, an
// entity of a block definition and an erased entity are passed over.
TEST_F(EntityLists, LastIsTheNewestEntityOfTheMainSpaces) {
  auto makeLine = [] {
    resbuf* list = zcutBuildList(RTDXF0, L"LINE", 8, L"0", 10, kOrigin, 11, kEnd, 0);
    EXPECT_EQ(zcdbEntMake(list), RTNORM);
    zcutRelRb(list);
    zds_name made;
    EXPECT_EQ(zcdbEntLast(made), RTNORM);
    ZcDbObjectId id;
    zcdbGetObjectId(id, made);
    return id;
  };
  const auto appendTo = AppendLine;
  auto last = [] {
    zds_name name;
    ZcDbObjectId id;
    if (zcdbEntLast(name) == RTNORM) zcdbGetObjectId(id, name);
    return id;
  };
  const ZcDbObjectId first = makeLine();
  EXPECT_EQ(last(), first);
  const ZcDbObjectId onPaper = appendTo(db_->paperSpaceId());
  EXPECT_EQ(last(), onPaper);

  ZcDbBlockTable* blocks = nullptr;
  ASSERT_EQ(db_->getBlockTable(blocks, ZcDb::kForWrite), Zcad::eOk);
  auto* block = new ZcDbBlockTableRecord;
  block->setName(L"Part");
  ZcDbObjectId blockId;
  ASSERT_EQ(blocks->add(blockId, block), Zcad::eOk);
  block->close();
  blocks->close();
  appendTo(blockId);
  ZcDbObjectId other;
  ASSERT_EQ(db_->addZcDbObject(other, new ZcDbDictionary), Zcad::eOk);
  other.stub()->object->close();
  zds_name erased;
  const ZcDbObjectId gone = makeLine();
  ASSERT_EQ(zcdbGetZdsName(erased, gone), Zcad::eOk);
  ASSERT_EQ(zcdbEntDel(erased), RTNORM);
  EXPECT_EQ(last(), onPaper);
  // Brought back, the erased entity is the last again.
  ASSERT_EQ(zcdbEntDel(erased), RTNORM);
  EXPECT_EQ(last(), gone);
}

// The walk runs through model space and on into paper space, passing erased entities, going on
// from an erased one, and meeting entities appended while it runs; a block's members are a walk
// of their own.
TEST_F(EntityLists, NextWalksModelThenPaperSpace) {
  const ZcDbObjectId a = AppendLine(db_->modelSpaceId()), b = AppendLine(db_->modelSpaceId());
  const ZcDbObjectId c = AppendLine(db_->modelSpaceId()), p = AppendLine(db_->paperSpaceId());
  auto next = [](ZcDbObjectId from) {
    zds_name name = {0, 0}, found = {0, 0};
    if (!from.isNull()) zcdbGetZdsName(name, from);
    ZcDbObjectId id;
    if (zcdbEntNext(from.isNull() ? nullptr : name, found) == RTNORM) zcdbGetObjectId(id, found);
    return id;
  };
  EXPECT_EQ(next(ZcDbObjectId()), a);
  EXPECT_EQ(next(a), b);
  zds_name name;
  zcdbGetZdsName(name, b);
  ASSERT_EQ(zcdbEntDel(name), RTNORM);
  EXPECT_EQ(next(a), c);
  EXPECT_EQ(next(b), c);
  EXPECT_EQ(next(c), p);
  EXPECT_EQ(next(p), ZcDbObjectId());
  const ZcDbObjectId d = AppendLine(db_->modelSpaceId());
  EXPECT_EQ(next(c), d);
  EXPECT_EQ(next(d), p);
  zcdbGetZdsName(name, a);
  ASSERT_EQ(zcdbEntDel(name), RTNORM);
  EXPECT_EQ(next(ZcDbObjectId()), c);

  ZcDbBlockTable* blocks = nullptr;
  ASSERT_EQ(db_->getBlockTable(blocks, ZcDb::kForWrite), Zcad::eOk);
  auto* block = new ZcDbBlockTableRecord;
  block->setName(L"Part");
  ZcDbObjectId blockId;
  ASSERT_EQ(blocks->add(blockId, block), Zcad::eOk);
  block->close();
  blocks->close();
  const ZcDbObjectId first = AppendLine(blockId), second = AppendLine(blockId);
  EXPECT_EQ(next(first), second);
  EXPECT_EQ(next(second), ZcDbObjectId());
}

TEST_F(EntityLists, PolylineExistsOnlyAfterItsEnd) {
  resbuf* header = zcutBuildList(RTDXF0, L"POLYLINE", 8, L"0", 62, 3, 38, 0.0, 66, 1, 0);
  ASSERT_EQ(zcdbEntMake(header), RTNORM);
  zcutRelRb(header);
  zds_name last;
  EXPECT_EQ(zcdbEntLast(last), RTERROR);
  for (double x : {0.0, 10.0, 10.0}) {
    double point[3] = {x, x == 0 ? 0.0 : 5.0, 0};
    resbuf* vertex = zcutBuildList(RTDXF0, L"VERTEX", 8, L"0", 10, point, 0);
    ASSERT_EQ(zcdbEntMake(vertex), RTNORM);
    zcutRelRb(vertex);
  }
  resbuf* end = zcutBuildList(RTDXF0, L"SEQEND", 0);
  ASSERT_EQ(zcdbEntMake(end), RTNORM);
  zcutRelRb(end);
  ASSERT_EQ(zcdbEntLast(last), RTNORM);
  ZcDbObjectId id;
  zcdbGetObjectId(id, last);
  ZcDb2dPolyline* polyline = nullptr;
  ASSERT_EQ(zcdbOpenObject(polyline, id, ZcDb::kForRead), Zcad::eOk);
  EXPECT_EQ(polyline->vertices().size(), 3u);
  EXPECT_EQ(polyline->colorIndex(), 3);
  polyline->close();
  // Its list ends with the header's groups.
  resbuf* got = zcdbEntGet(last);
  EXPECT_EQ(Find(got, 66)->resval.rint, 1);
  for (const resbuf* rb = Find(got, RTDXF0)->rbnext; rb; rb = rb->rbnext) EXPECT_NE(rb->restype, RTDXF0);
  zcutRelRb(got);
}

TEST_F(EntityLists, RefusedListsMakeNothing) {
  double point[3] = {1, 2, 0};
  struct Case {
    const char* why;
    resbuf* list;
  } cases[] = {
      {"unknown kind", zcutBuildList(RTDXF0, L"WIDGET", 10, point, 0)},
      {"line without end", zcutBuildList(RTDXF0, L"LINE", 10, point, 0)},
      {"colour out of range", zcutBuildList(RTDXF0, L"CIRCLE", 10, point, 40, 1.0, 62, 300, 0)},
      {"zero radius", zcutBuildList(RTDXF0, L"CIRCLE", 10, point, 40, 0.0, 0)},
      {"unknown text style", zcutBuildList(RTDXF0, L"TEXT", 10, point, 40, 1.0, 1, L"x", 7, L"Nope", 0)},
      {"vertex without polyline", zcutBuildList(RTDXF0, L"VERTEX", 10, point, 0)},
      {"end without polyline", zcutBuildList(RTDXF0, L"SEQEND", 0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zcdbEntMake(c.list), RTREJ) << c.why;
    zcutRelRb(c.list);
  }
  // A polyline interrupted by another entity is abandoned.
  resbuf* header = zcutBuildList(RTDXF0, L"POLYLINE", 66, 1, 0);
  resbuf* line = zcutBuildList(RTDXF0, L"LINE", 10, point, 11, point, 0);
  EXPECT_EQ(zcdbEntMake(header), RTNORM);
  EXPECT_EQ(zcdbEntMake(line), RTREJ);
  zcutRelRb(header);
  zcutRelRb(line);
  zds_name last;
  EXPECT_EQ(zcdbEntLast(last), RTERROR);
}

TEST_F(EntityLists, ExtendedDataTravelsWithTheListOfAllApplications) {
  double point[3] = {1, 2, 0};
  resbuf* list = zcutBuildList(RTDXF0, L"CIRCLE", 10, point, 40, 2.0, -3, 1001, L"JOV", 1000, L"pen", 1070, 4, 0);
  ASSERT_EQ(zcdbEntMake(list), RTNORM);
  zcutRelRb(list);
  zds_name circle;
  zcdbEntLast(circle);
  resbuf* all = zcutBuildList(RTSTR, L"*", 0);
  resbuf* got = zcdbEntGetX(circle, all);
  ASSERT_NE(Find(got, -3), nullptr);
  EXPECT_STREQ(Find(got, 1001)->resval.rstring, L"JOV");
  EXPECT_EQ(Find(got, 1070)->resval.rint, 4);
  // Made again from that list, the copy carries the same extended data.
  ASSERT_EQ(zcdbEntMake(got), RTNORM);
  zds_name copy;
  zcdbEntLast(copy);
  EXPECT_NE(copy[0], circle[0]);
  resbuf* copied = zcdbEntGetX(copy, all);
  EXPECT_EQ(Find(copied, 1070)->resval.rint, 4);
  for (resbuf* l : {all, got, copied}) zcutRelRb(l);
}

TEST_F(EntityLists, NamesOfAnotherDrawingDoNotConvert) {
  ZcDbDatabase other;
  ZcDbObjectId id;
  zds_name name;
  zcdbGetZdsName(name, other.modelSpaceId());
  EXPECT_EQ(zcdbGetObjectId(id, name), Zcad::eWrongDatabase);
  EXPECT_EQ(zcdbEntGet(name), nullptr);
  zcdbGetZdsName(name, db_->modelSpaceId());
  EXPECT_EQ(zcdbGetObjectId(id, name), Zcad::eOk);
  EXPECT_EQ(id, db_->modelSpaceId());
  // A block record is not an entity.
  EXPECT_EQ(zcdbEntGet(name), nullptr);
}

}  // namespace

}  // namespace host_database_entity_lists_test
