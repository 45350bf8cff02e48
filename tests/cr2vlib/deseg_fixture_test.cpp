/*
 * Checks the database fixture itself: DesegDatabase describes junctions and links, and the tests
 * then compare the fields, the dump and the consistency report with values worked out by hand.
 * DatabaseProblems() and DumpDatabase() take no argument, so they report on the shared current
 * database and not on a named DesegDatabase. An empty report means consistent; a damaged database
 * is recognised by part of its message.
 */
#include <gtest/gtest.h>

#include "raster/cr2vlib/current_database.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/cr2vlib/deseg_fixture.h"

namespace cr2vlib_deseg_fixture_test {

namespace {

class DesegFixtureTest : public Cr2vTest {};

TEST_F(DesegFixtureTest, DescribedDatabasesAreConsistentAndDumpReadably) {
  DesegDatabase db;
  VrRecord* a = db.Blob(10, 10);
  VrRecord* j = db.Node(40, 10);
  VrRecord* line = db.Line(a, j, {15, 7});
  db.Arc(j, db.Blob(40, 50), 40, 30, 20);
  EXPECT_EQ(DatabaseProblems(), "");
  EXPECT_EQ(line->width, 15);
  EXPECT_EQ(line->weight, 7);
  EXPECT_EQ(line->link.regression->n, 31u);  // one point per pixel from x = 10 to 40
  EXPECT_EQ(line->link.mid_x, 25);
  EXPECT_EQ(line->link.mid_y, 10);
  const std::string dump = DumpDatabase();
  EXPECT_NE(dump.find("line flags=0x1000 width=15 weight=7 work=0 (10,10)->(40,10) mid=(25,10)"),
            std::string::npos)
      << dump;
  EXPECT_NE(dump.find("node flags=0xc000"), std::string::npos) << dump;
}

TEST_F(DesegFixtureTest, RecordsNamingADeletedRecordAreFound) {
  DesegDatabase db;
  VrRecord* a = db.Blob(10, 10);
  VrRecord* b = db.Blob(40, 10);
  VrRecord* line = db.Line(a, b);
  db.Line(b, db.Blob(40, 40));
  // Both end blobs still refer to the line after this, which is the dangling reference the report
  // has to name.
  V_Delete_record(line);
  const std::string problems = DatabaseProblems();
  EXPECT_NE(problems.find("(blob) names a record not in the database as ref"), std::string::npos)
      << problems;
  // Broken two-way links are the consistency walk's findings.
  DesegDatabase other;
  VrRecord* c = other.Blob(10, 10);
  VrRecord* d = other.Blob(50, 10);
  VrRecord* link = other.Line(c, d);
  // Both ends now name c, while d still refers to the link.
  link->link.end_junction = c;
  EXPECT_NE(DatabaseProblems().find("DBG:"), std::string::npos);
}

}  // namespace

}  // namespace cr2vlib_deseg_fixture_test
