/*
 * Exercises a database handle from creation to release: its linked list of objects, the record
 * scan over it, the one-time junction pass and the hole-filling drivers. These calls share a
 * cursor, made up of the current first object and the work object. Links are built into the work
 * object, so the tests set it first and check afterwards where a pass left it.
 */
#include <gtest/gtest.h>

#include "raster/cr2vlib/database_handle.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/pass_drivers.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/database_builder.h"

namespace cr2vlib_database_handle_test {

namespace {

class DatabaseHandleTest : public Cr2vTest {
 protected:
  // A handle whose n objects are in list order, each made the work object while it is filled.
  VrDatabaseHandle* HandleWith(int n, std::vector<VrObject*>& objects) {
    VrDatabaseHandle* handle = vrCreateVrDatabaseHandle();
    objects.assign(n, nullptr);
    // vrAddObject inserts at the front, so the loop counts down: with n = 2, objects[1] goes in
    // first and objects[0] ends up ahead of it.
    for (int i = n - 1; i >= 0; --i) {
      objects[i] = V_Create_record(kVrObject);
      vrAddObject(objects[i], handle);
    }
    return handle;
  }
};

TEST_F(DatabaseHandleTest, ObjectsComeAndGoAtTheFront) {
  VrDatabaseHandle* handle = vrCreateVrDatabaseHandle();
  ASSERT_NE(handle, nullptr);
  VrObject* first = V_Create_record(kVrObject);
  EXPECT_EQ(vrAddObject(first, handle), nullptr);
  EXPECT_EQ(handle->first_object, first);
  EXPECT_EQ(first->previous, nullptr);
  EXPECT_EQ(first->next, nullptr);
  VrObject* second = V_Create_record(kVrObject);
  // The return value is the object that was first until this call, hence null for the empty list
  // above.
  EXPECT_EQ(vrAddObject(second, handle), first);
  EXPECT_EQ(first->previous, second);
  EXPECT_EQ(vrVrObjectEmpty(second), 1);
  second->object.chains[kVrConnector] = V_Create_record(kVrConnector);
  EXPECT_EQ(vrVrObjectEmpty(second), 0);
  second->object.chains[kVrConnector] = nullptr;
  vrDeleteFirstObject(handle);
  EXPECT_EQ(handle->first_object, first);
  // The new front must lose its back link, which until now named the deleted object.
  EXPECT_EQ(first->previous, nullptr);
  vrDeleteFirstObject(handle);
  EXPECT_EQ(handle->first_object, nullptr);
  // Null gives 0, the same answer as an object that holds records, so 0 alone does not prove there
  // is an object to read.
  EXPECT_EQ(vrVrObjectEmpty(nullptr), 0);
  ASSERT_EQ(ReportedErrors().size(), 0u);  // a warning is written, no handler is called
  EXPECT_NE(logText().find("(warning level)\n     vrVrObjectEmpty\n"), std::string::npos);
  vrFreeVrDatabaseHandle(handle);
}

TEST_F(DatabaseHandleTest, OutputScanSkipsOwnedRecordsKindByKind) {
  std::vector<VrObject*> objects;
  VrDatabaseHandle* handle = HandleWith(2, objects);
  std::vector<VrRecord*> expectedLines, expectedJoined;
  for (VrObject* object : objects) {
    V_Set_work_object(object);
    VrRecord* owned = NewLink(kVrLine, nullptr, nullptr);
    owned->flags |= kVrMarkOwned;
    expectedJoined.push_back(NewLink(kVrJoinedLine, nullptr, nullptr));
    expectedLines.push_back(NewLink(kVrLine, nullptr, nullptr));
    NewLink(kVrArc, nullptr, nullptr);
  }
  // With the current first object cleared, the objects[0] found in the scan state at the end must
  // come from the handle.
  V_Set_first_object(nullptr);
  // The mask selects kinds by bit: its two set bits admit lines and joined lines, so the arcs drop
  // out.
  vrStartRecordScan(handle, 0x0022);
  std::vector<VrRecord*> seen;
  while (VrRecord* r = vrNextRecord()) seen.push_back(r);
  vrEndRecordScan();
  // Kind is the outer order and object the inner one: the unowned lines of both objects, then both
  // joined lines.
  std::vector<VrRecord*> expected = expectedLines;
  expected.insert(expected.end(), expectedJoined.begin(), expectedJoined.end());
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(V_Get_scan_state()->next, objects[0]);
  VrR2vResult* result = static_cast<VrR2vResult*>(JOV_callocOGMM(1, sizeof(VrR2vResult)));
  result->main = handle;
  result->small = vrCreateVrDatabaseHandle();
  vrFreeR2vResult(result);
}

TEST_F(DatabaseHandleTest, JunctionProcessingRunsOnceAndConvertsTheDatabase) {
  std::vector<VrObject*> objects;
  VrDatabaseHandle* handle = HandleWith(1, objects);
  V_Set_work_object(objects[0]);
  VrRecord* a = NewJunction(kVrNode, 3, 4);
  VrRecord* b = NewJunction(kVrNode, 7, 4);
  VrRecord* line = NewLink(kVrLine, a, b);
  set_geom_tolerance(1);
  EXPECT_EQ(VrProcessJunctions(handle), handle);
  EXPECT_EQ(handle->junctions_processed, 1);
  EXPECT_EQ(handle->extended_integer, 1);
  // Coordinates are shifted left by ten bits, so 7 becomes 7168 and 4 becomes 4096; the tolerance
  // must grow by the same factor, from 1 to 1024, to keep its meaning.
  EXPECT_EQ(line->link.end_x, 7 << 10);
  EXPECT_EQ(a->junction.center_y, 4 << 10);
  EXPECT_EQ(geom_tolerance(), 1024);
  EXPECT_EQ(V_Get_work_object(), objects[0]);
  EXPECT_TRUE(ReportedErrors().empty());

  // A repeat reports and leaves the database as it is.
  EXPECT_EQ(VrProcessJunctions(handle), handle);
  ASSERT_EQ(ReportedErrors().size(), 1u);
  EXPECT_EQ(ReportedErrors()[0].level, kErrFatal);
  EXPECT_EQ(ReportedErrors()[0].message, "VR - VrProcessJunctions: Junction processing already done");
  EXPECT_EQ(Err_Last_code(), kErrCodeInternal);
  EXPECT_EQ(line->link.end_x, 7 << 10);
  // Clearing this flag alone gets past the first guard to the second, extended_integer, which
  // stops the coordinates being shifted twice.
  handle->junctions_processed = 0;
  VrProcessJunctions(handle);
  EXPECT_EQ(ReportedErrors().back().message,
            "VR - VrProcessJunctions: Database already converted to extended integer");
  EXPECT_EQ(line->link.end_x, 7 << 10);
  vrFreeVrDatabaseHandle(handle);
}

TEST_F(DatabaseHandleTest, HoleFillingDriversPutTheCursorBack) {
  std::vector<VrObject*> objects;
  VrDatabaseHandle* handle = HandleWith(2, objects);
  // This object is not in the handle, so finding it current again shows that the drivers restored
  // the cursor.
  VrObject* outsider = V_Create_record(kVrObject);
  V_Set_first_object(outsider);
  V_Set_work_object(outsider);
  vrFillHoles(handle);
  vrFillHolesObject(objects[1]);
  EXPECT_EQ(V_Get_scan_state()->next, outsider);
  EXPECT_EQ(V_Get_work_object(), outsider);
  EXPECT_EQ(objects[1]->previous, objects[0]);
  EXPECT_EQ(vrKeepLargestOwners(handle), handle);
  vrFreeObjectChains(handle);
}

}  // namespace

}  // namespace cr2vlib_database_handle_test
