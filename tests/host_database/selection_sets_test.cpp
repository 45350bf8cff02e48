// Selection sets chosen by mode and narrowed by filter lists; unit conversion.
#include <gtest/gtest.h>

#include <memory>

#include "platform/host/database/database.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/selection_set.h"
#include "platform/host/database/units.h"

namespace host_database_selection_sets_test {

namespace {

class SelectionSets : public ::testing::Test {
 protected:
  void SetUp() override {
    zcdbHostApplicationServices()->setWorkingDatabase(db_.get());
    double a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    Make(zcutBuildList(RTDXF0, L"LINE", 8, L"Walls", 10, a, 11, b, 62, 1, 0));
    Make(zcutBuildList(RTDXF0, L"LINE", 8, L"Doors", 10, a, 11, b, 0));
    Make(zcutBuildList(RTDXF0, L"CIRCLE", 8, L"Walls", 10, a, 40, 5.0, 0));
    Make(zcutBuildList(RTDXF0, L"CIRCLE", 8, L"W1", 10, b, 40, 0.5, 0));
  }
  void TearDown() override { zcdbHostApplicationServices()->setWorkingDatabase(nullptr); }

  static void Make(resbuf* list) {
    ASSERT_EQ(zcdbEntMake(list), RTNORM);
    zcutRelRb(list);
  }

  // Entities that mode "X" picks with the filter; -1 when the selection answered no set.
  static int CountAll(resbuf* filter) {
    zds_name set;
    int status = zcedSSGet(L"_X", nullptr, nullptr, filter, set);
    zcutRelRb(filter);
    if (status != RTNORM) return -1;
    std::int32_t length = 0;
    zcedSSLength(set, &length);
    zcedSSFree(set);
    return length;
  }

  std::unique_ptr<ZcDbDatabase> db_ = std::make_unique<ZcDbDatabase>();
};

TEST_F(SelectionSets, FiltersNarrowTheWholeDrawing) {
  struct Case {
    const char* what;
    resbuf* filter;
    int expected;
  } cases[] = {
      {"no filter", nullptr, 4},
      {"kind", zcutBuildList(RTDXF0, L"CIRCLE", 0), 2},
      {"kinds as alternatives", zcutBuildList(RTDXF0, L"LINE,CIRCLE", 0), 4},
      {"layer wildcard", zcutBuildList(8, L"W*", 0), 3},
      {"layer digit wildcard", zcutBuildList(8, L"W#", 0), 1},
      {"negated wildcard", zcutBuildList(8, L"~W*", 0), 1},
      {"colour by layer when absent", zcutBuildList(62, 256, 0), 3},
      {"relational radius", zcutBuildList(-4, L">", 40, 1.0, 0), 1},
      {"OR of groups", zcutBuildList(-4, L"<OR", 8, L"Doors", 40, 0.5, -4, L"OR>", 0), 2},
      {"NOT", zcutBuildList(-4, L"<NOT", RTDXF0, L"LINE", -4, L"NOT>", 0), 2},
      {"XOR of two tests", zcutBuildList(-4, L"<XOR", 8, L"Walls", RTDXF0, L"CIRCLE", -4, L"XOR>", 0), 2},
      {"nothing matches", zcutBuildList(8, L"Roof", 0), -1},
      {"unclosed group", zcutBuildList(-4, L"<OR", 8, L"Walls", 0), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(CountAll(c.filter), c.expected) << c.what;
}

TEST_F(SelectionSets, ImpliedSetAndMembership) {
  zds_name all, first, entity, implied;
  ASSERT_EQ(zcedSSGet(L"X", nullptr, nullptr, nullptr, all), RTNORM);
  ASSERT_EQ(zcedSSName(all, 2, first), RTNORM);
  EXPECT_EQ(zcedSSName(all, 4, entity), RTERROR);
  // Without a pick-first set, "I" selects nothing; with one, the filter applies to it.
  EXPECT_EQ(zcedSSGet(L"_I", nullptr, nullptr, nullptr, implied), RTERROR);
  zds_name single;
  ASSERT_EQ(zcedSSAdd(first, nullptr, single), RTNORM);
  ASSERT_EQ(zcedSSSetFirst(single, nullptr), RTNORM);
  resbuf* images = zcutBuildList(RTDXF0, L"IMAGE", 0);
  EXPECT_EQ(zcedSSGet(L"_I", nullptr, nullptr, images, implied), RTERROR);
  zcutRelRb(images);
  ASSERT_EQ(zcedSSGet(L"_I", nullptr, nullptr, nullptr, implied), RTNORM);
  EXPECT_EQ(zcedSSMemb(first, implied), RTNORM);
  EXPECT_EQ(zcedSSDel(first, implied), RTNORM);
  EXPECT_EQ(zcedSSMemb(first, implied), RTERROR);
  std::int32_t length = -1;
  EXPECT_EQ(zcedSSLength(implied, &length), RTNORM);
  EXPECT_EQ(length, 0);
  for (zds_name* set : {&all, &single, &implied}) EXPECT_EQ(zcedSSFree(*set), RTNORM);
  EXPECT_EQ(zcedSSLength(all, &length), RTERROR);
  zcedSSSetFirst(nullptr, nullptr);
}

TEST(Units, ConvertsByNameAndRefusesUnknownNames) {
  double factor = 1.0;
  EXPECT_EQ(zcutCvUnit(1.0, L"Inch", L"Millimeter", &factor), RTNORM);
  EXPECT_EQ(factor, 25.4);
  EXPECT_EQ(zcutCvUnit(1.0, L"meter", L"CENTIMETER", &factor), RTNORM);
  EXPECT_EQ(factor, 100.0);
  EXPECT_EQ(zcutCvUnit(3.0, L"Yard", L"Foot", &factor), RTNORM);
  EXPECT_DOUBLE_EQ(factor, 9.0);
  factor = 1.0;
  EXPECT_EQ(zcutCvUnit(1.0, L"Inch", L"Cubit", &factor), RTERROR);
  EXPECT_EQ(factor, 1.0);
}

}  // namespace

}  // namespace host_database_selection_sets_test
