// The drawing stand-in as the entity walk reads it: DXF drawings written by ezdxf come in with
// every kind in the drawing's order (the kinds the DXF library does not read kept as their
// groups), definition and table lists carry the groups the walk reads, the host's explode turns
// a dimension into its block's entities and an MTEXT into its lines and refuses other kinds, and
// the drawing saved as DXF lists the same entities again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/drawing_file.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/hatch_lines.h"
#include "platform/host/database/selection_set.h"
#include "platform/host/database/table_lists.h"
#include "platform/host/editor/host_commands.h"
#include "tests/support/temp_file.h"

namespace rasterize_walk_drawing_stand_in_test {

namespace {

// JOV_TEST_DATA_DIR is a macro that the build must define as a string. Wrapping it in std::string
// makes the first + a string concatenation, since two plain character arrays cannot be added.
std::string Fixture(const char* name) { return std::string(JOV_TEST_DATA_DIR) + "/dxf_fixtures/" + name; }

// Holds the drawing under test and makes it the host's working database. The zcdb calls in the
// helpers and tests name no database, so what they read depends on which one was set last. A test
// that swaps the working database must put it back before the swapped one is destroyed.
class DrawingStandInTest : public ::testing::Test {
 protected:
  // gtest runs TearDown before the fixture's members are destroyed, and also after a failed
  // ASSERT. The host therefore goes back to the earlier database while database_ still exists, and
  // is not left pointing at a destroyed one.
  void TearDown() override { zcdbHostApplicationServices()->setWorkingDatabase(previous_); }

  void Open(const char* name) {
    std::string error;
    database_ = OpenDrawingFile(Fixture(name), error);
    ASSERT_TRUE(database_) << error;
    zcdbHostApplicationServices()->setWorkingDatabase(database_.get());
  }

  // A drawing written out here as DXF text.
  void OpenText(const std::string& text) {
    TempFile file(".dxf");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file. With a named stream still open, the reader below could find the text incomplete.
    std::ofstream(file.path()) << text;
    std::string error;
    database_ = OpenDrawingFile(file.path(), error);
    ASSERT_TRUE(database_) << error;
    zcdbHostApplicationServices()->setWorkingDatabase(database_.get());
  }

  // The kinds of the drawing's entities in order, as the entity walk meets them.
  static std::vector<std::wstring> Kinds() {
    // The walk also lists the ATTRIB and SEQEND entities that follow a block reference, so the
    // result can be longer than the number of figures in the drawing.
    std::vector<std::wstring> kinds;
    zds_name current = {0, 0}, next = {0, 0};
    // A null name asks for the first entity, and later calls step on from the current one. Any
    // status other than RTNORM ends the walk, so an empty drawing gives an empty vector.
    for (int status = zcdbEntNext(nullptr, next); status == RTNORM; status = zcdbEntNext(current, next)) {
      current[0] = next[0];
      current[1] = next[1];
      resbuf* list = zcdbEntGet(current);
      for (const resbuf* rb = list; rb; rb = rb->rbnext)
        if (rb->restype == RTDXF0) kinds.push_back(rb->resval.rstring);
      // The caller owns the list from zcdbEntGet and frees it on each pass. The kind was copied
      // into a wstring above, so nothing in the result points into the freed list.
      zcutRelRb(list);
    }
    return kinds;
  }

  // The first entity of the kind, and the groups of its list.
  static bool FindKind(const std::wstring& kind, zds_name found, int skip = 0) {
    // A fresh walk from the first entity on each call. The skip argument is how many entities of
    // the kind to pass over, so 0 finds the first and 2 the third. The found name is written just
    // on success, which is why callers assert the result before using it.
    zds_name current = {0, 0}, next = {0, 0};
    for (int status = zcdbEntNext(nullptr, next); status == RTNORM; status = zcdbEntNext(current, next)) {
      current[0] = next[0];
      current[1] = next[1];
      resbuf* list = zcdbEntGet(current);
      // The kind is expected in the second node, behind the node that opens the list. The
      // comparison is stored before the list is freed because it reads a string inside that list.
      const bool match = list && list->rbnext && list->rbnext->restype == RTDXF0 && kind == list->rbnext->resval.rstring;
      zcutRelRb(list);
      // The short circuit lowers skip on matching entities and leaves it alone on others. With
      // skip = 2 the first match sees 2, the second 1 and the third 0, which is the one returned.
      if (match && skip-- == 0) {
        found[0] = current[0];
        found[1] = current[1];
        return true;
      }
    }
    return false;
  }

  // Gives the first node with the code, or null when there is none or the list itself is null. The
  // node still belongs to the list and must not be used after zcutRelRb. Codes that repeat, such
  // as 49 in a line type, need a loop of their own.
  static const resbuf* Group(const resbuf* list, int code) {
    for (; list; list = list->rbnext)
      if (list->restype == code) return list;
    return nullptr;
  }

  // Read while the fixture is being constructed, before a test body can change the working
  // database, so it holds the value that TearDown has to restore.
  ZcDbDatabase* previous_ = zcdbHostApplicationServices()->workingDatabase();
  std::unique_ptr<ZcDbDatabase> database_;
};

TEST_F(DrawingStandInTest, GeometryDrawingKeepsEveryKindInItsOrder) {
  Open("walk_geometry.dxf");
  // The whole sequence is compared, so an extra entity fails as surely as a lost one. The list
  // ends at POLYLINE, so this walk must not report that polyline's vertices as entities of their
  // own.
  const std::vector<std::wstring> expected = {
      L"LINE",  L"LINE",  L"ARC",   L"CIRCLE", L"POINT",      L"ELLIPSE",    L"ELLIPSE",  L"RAY",
      L"XLINE", L"SOLID", L"SOLID", L"SOLID",  L"TRACE",      L"LWPOLYLINE", L"LWPOLYLINE", L"POLYLINE"};
  EXPECT_EQ(Kinds(), expected);
  // The second ellipse keeps its parameters as written; the walk brings them into a turn.
  zds_name ellipse = {0, 0};
  ASSERT_TRUE(FindKind(L"ELLIPSE", ellipse, 1));
  resbuf* list = zcdbEntGet(ellipse);
  ASSERT_NE(Group(list, 41), nullptr);
  // 6.35 is past a full turn of about 6.283. A reader that normalised the angle would give about
  // 0.067 here, so this value shows that the parameter came through untouched.
  EXPECT_NEAR(Group(list, 41)->resval.rreal, 6.35, 1e-9);
  EXPECT_NEAR(Group(list, 40)->resval.rreal, 0.6, 1e-9);
  // Group 11 of an ellipse is the end of its major axis measured from the centre in group 10, so
  // 0.8 is an offset and not a position in the drawing.
  EXPECT_NEAR(Group(list, 11)->resval.rpoint[0], 0.8, 1e-9);
  EXPECT_NEAR(Group(list, 10)->resval.rpoint[0], 4.0, 1e-9);
  zcutRelRb(list);
  zds_name dashed = {0, 0};
  ASSERT_TRUE(FindKind(L"LINE", dashed, 1));
  list = zcdbEntGet(dashed);
  ASSERT_NE(Group(list, 6), nullptr);
  EXPECT_STREQ(Group(list, 6)->resval.rstring, L"DASHED");
  EXPECT_EQ(Group(list, 62)->resval.rint, 1);
  zcutRelRb(list);
}

TEST_F(DrawingStandInTest, TablesListTheGroupsTheWalkReads) {
  Open("walk_blocks.dxf");
  // The name is given in lower case although the line type is DASHED, so this also requires the
  // table search to ignore case.
  resbuf* dashed = zcdbTblSearch(L"LTYPE", L"dashed", 0);
  ASSERT_NE(dashed, nullptr);
  EXPECT_EQ(Group(dashed, 73)->resval.rint, 2);
  EXPECT_GT(Group(dashed, 40)->resval.rreal, 0);
  std::vector<double> dashes;
  // Group 49 occurs once per dash and Group() would stop at the first, so the list is walked by
  // hand. The size is asserted before the two values are indexed.
  for (const resbuf* rb = dashed; rb; rb = rb->rbnext)
    if (rb->restype == 49) dashes.push_back(rb->resval.rreal);
  // Each line type keeps its own dashes as the file gives them (1.27 and -0.254 for DASHED,
  // twice that for DASHEDX2 after it), each with its complex-element flags.
  ASSERT_EQ(dashes.size(), 2u);
  EXPECT_DOUBLE_EQ(dashes[0], 1.27);
  EXPECT_DOUBLE_EQ(dashes[1], -0.254);
  EXPECT_EQ(Group(dashed, 74)->resval.rint, 0);
  // Gaps are stored as negative lengths, so subtracting the second element adds its length: 1.27 +
  // 0.254 = 1.524, which must equal the pattern length in group 40.
  EXPECT_NEAR(dashes[0] - dashes[1], Group(dashed, 40)->resval.rreal, 1e-9);
  zcutRelRb(dashed);

  resbuf* layer = zcdbTblSearch(L"LAYER", L"0", 0);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(Group(layer, 62)->resval.rint, 7);
  EXPECT_TRUE(SameName(Group(layer, 6)->resval.rstring, L"Continuous"));
  zcutRelRb(layer);

  resbuf* outer = zcdbTblSearch(L"BLOCK", L"OUTER", 0);
  ASSERT_NE(outer, nullptr);
  EXPECT_DOUBLE_EQ(Group(outer, 10)->resval.rpoint[0], 1.0);
  // Group -2 of a block record names the first entity of its contents. It is the way into the
  // block, as a walk started with a null name does not begin there.
  ASSERT_NE(Group(outer, -2), nullptr);
  resbuf* first = zcdbEntGet(Group(outer, -2)->resval.rlname);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(Group(first, RTDXF0)->resval.rstring, L"INSERT");
  EXPECT_STREQ(Group(first, 2)->resval.rstring, L"INNER");
  zds_name second = {0, 0}, after = {0, 0};
  // The starting name is read from inside outer's list, so outer can be released only after this
  // step.
  ASSERT_EQ(zcdbEntNext(Group(outer, -2)->resval.rlname, second), RTNORM);
  EXPECT_EQ(zcdbEntNext(second, after), RTERROR) << "the block's contents end after its two members";
  zcutRelRb(first);
  zcutRelRb(outer);
  // The dimension style the drawing brought, with the groups a tolerance frame reads.
  resbuf* standard = zcdbTblSearch(L"DIMSTYLE", L"Standard", 0);
  ASSERT_NE(standard, nullptr);
  ASSERT_NE(Group(standard, 140), nullptr);
  EXPECT_GT(Group(standard, 140)->resval.rreal, 0);
  zcutRelRb(standard);
  EXPECT_EQ(zcdbTblSearch(L"BLOCK", L"NOSUCH", 0), nullptr);
  EXPECT_EQ(zcdbTblSearch(L"NOTABLE", L"0", 0), nullptr);

  // A walk of the blocks meets the user blocks (a dimension's anonymous one too), never model or
  // paper space.
  std::vector<std::wstring> names;
  // A second argument of 1 starts the table from the beginning and 0 takes the next record. The
  // host keeps the position between calls, so the first call has to rewind. Each record is a list
  // of its own and is freed in the loop.
  for (resbuf* rb = zcdbTblNext(L"BLOCK", 1); rb; rb = zcdbTblNext(L"BLOCK", 0)) {
    names.push_back(Group(rb, 2)->resval.rstring);
    zcutRelRb(rb);
  }
  for (const wchar_t* name : {L"CELL", L"INNER", L"OUTER", L"TAGGED"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  for (const std::wstring& name : names) {
    EXPECT_FALSE(SameName(name, L"*Model_Space"));
    EXPECT_FALSE(SameName(name, L"*Paper_Space"));
  }
}

TEST_F(DrawingStandInTest, ComplexLineTypeElementsAndShapeFilesComeAsTheFileGivesThem) {
  // A line type whose second element is a text, and a shape file among the text styles.
  const std::string text =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n70\n1\n"
      "0\nSTYLE\n2\n\n70\n1\n40\n0\n41\n1\n50\n0\n71\n0\n42\n1\n3\nshapes.shx\n4\n\n0\nENDTAB\n"
      "0\nTABLE\n2\nLTYPE\n70\n1\n"
      "0\nLTYPE\n2\nGAS\n70\n0\n3\nGas line\n72\n65\n73\n3\n40\n1.0\n"
      "49\n0.5\n74\n0\n49\n-0.2\n74\n2\n75\n0\n46\n0.1\n50\n90\n44\n-0.1\n45\n-0.05\n9\nGAS\n"
      "49\n-0.3\n74\n0\n0\nENDTAB\n0\nENDSEC\n0\nEOF\n";
  OpenText(text);
  resbuf* gas = zcdbTblSearch(L"LTYPE", L"GAS", 0);
  ASSERT_NE(gas, nullptr);
  std::vector<int> codes;
  // Leaves out the record's header: the codes below 9 and 40, 70, 72 and 73, as well as extended
  // data from 1000 up. What remains is the run of element groups in the order they were listed.
  for (const resbuf* rb = gas; rb; rb = rb->rbnext)
    if (rb->restype >= 9 && rb->restype < 1000 && rb->restype != 40 && rb->restype != 70 && rb->restype != 72 && rb->restype != 73)
      codes.push_back(rb->restype);
  // Three elements: a plain dash (49, 74), the text element (49 to 9) and a plain gap (49, 74).
  // The order matters because the groups after a 49 belong to that element until the next 49.
  const std::vector<int> expected = {49, 74, 49, 74, 75, 46, 50, 44, 45, 9, 49, 74};
  EXPECT_EQ(codes, expected);
  const resbuf* rotation = Group(gas, 50);
  ASSERT_NE(rotation, nullptr);
  // The file gives the rotation as 90 degrees and the list must give it in radians, so pi/2 is
  // expected.
  EXPECT_NEAR(rotation->resval.rreal, 3.14159265358979 / 2, 1e-12);
  EXPECT_STREQ(Group(gas, 9)->resval.rstring, L"GAS");
  zcutRelRb(gas);
  // The walk of the text styles ends with the shape file.
  resbuf* last = nullptr;
  for (resbuf* rb = zcdbTblNext(L"STYLE", 1); rb; rb = zcdbTblNext(L"STYLE", 0)) {
    // Frees the previous record once a newer one has arrived, so the final record outlives the
    // loop for the checks below. On the first pass last is still null.
    zcutRelRb(last);
    last = rb;
  }
  ASSERT_NE(last, nullptr);
  // Bit 1 of a text style's flags marks a shape file. It is masked out so that other flag bits do
  // not affect the check.
  EXPECT_EQ(Group(last, 70)->resval.rint & 1, 1);
  EXPECT_STREQ(Group(last, 3)->resval.rstring, L"shapes.shx");
  zcutRelRb(last);
}

TEST_F(DrawingStandInTest, ExtendedDataOfEveryApplicationStaysWithItsEntity) {
  const std::string text =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
      "1001\nLAYERAPP\n1000\nnot an entity's\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n1001\nAPPA\n1000\nfirst\n1010\n1\n1020\n2\n1030\n3\n"
      "1001\nAPPB\n1070\n7\n1040\n2.5\n"
      "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1\n"
      "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n40\n0.5\n41\n0\n42\n6.28\n1001\nAPPC\n1000\nthird\n"
      "0\nENDSEC\n0\nEOF\n";
  OpenText(text);
  // The application list for zcdbEntGetX. The asterisk asks for the extended data of all
  // applications, where a single name would ask for one. The same list serves the three reads
  // below and is freed after the last.
  resbuf* all = zcutBuildList(RTSTR, L"*", 0);
  zds_name line = {0, 0}, circle = {0, 0}, ellipse = {0, 0};
  ASSERT_TRUE(FindKind(L"LINE", line));
  ASSERT_TRUE(FindKind(L"CIRCLE", circle));
  ASSERT_TRUE(FindKind(L"ELLIPSE", ellipse));
  resbuf* list = zcdbEntGetX(line, all);
  ASSERT_NE(Group(list, 1001), nullptr);
  EXPECT_STREQ(Group(list, 1001)->resval.rstring, L"APPA");
  EXPECT_STREQ(Group(list, 1000)->resval.rstring, L"first");
  ASSERT_NE(Group(list, 1010), nullptr);
  // The file writes the point as three groups, 1010, 1020 and 1030, and the list must join them in
  // one 1010 node. The third coordinate is checked because it comes from the last of them.
  EXPECT_EQ(Group(list, 1010)->resval.rpoint[2], 3.0);
  // 1070 and 1040 stand under APPB in the file, so finding 7 and 2.5 shows that the second
  // application's data was read and not just APPA's.
  EXPECT_EQ(Group(list, 1070)->resval.rint, 7);
  EXPECT_EQ(Group(list, 1040)->resval.rreal, 2.5);
  zcutRelRb(list);
  list = zcdbEntGetX(circle, all);
  EXPECT_EQ(Group(list, -3), nullptr) << "the circle has none, nor the layer's";
  zcutRelRb(list);
  // The ellipse follows an entity without extended data. Had the data been matched by counting
  // blocks of it, the circle would have received this one.
  list = zcdbEntGetX(ellipse, all);
  EXPECT_STREQ(Group(list, 1000)->resval.rstring, L"third");
  zcutRelRb(list);
  zcutRelRb(all);
}

TEST_F(DrawingStandInTest, AttributesFollowTheirReferenceButAreNotChosenAlone) {
  Open("walk_blocks.dxf");
  zds_name tagged = {0, 0};
  ASSERT_TRUE(FindKind(L"INSERT", tagged, 2));
  resbuf* list = zcdbEntGet(tagged);
  EXPECT_STREQ(Group(list, 2)->resval.rstring, L"TAGGED");
  ASSERT_NE(Group(list, 66), nullptr);
  EXPECT_EQ(Group(list, 66)->resval.rint, 1);
  zcutRelRb(list);
  zds_name attribute = {0, 0}, end = {0, 0};
  // Attributes have no entry point of their own. They are reached by stepping on from the
  // reference, and SEQEND closes the run.
  ASSERT_EQ(zcdbEntNext(tagged, attribute), RTNORM);
  list = zcdbEntGet(attribute);
  EXPECT_STREQ(Group(list, RTDXF0)->resval.rstring, L"ATTRIB");
  EXPECT_STREQ(Group(list, 1)->resval.rstring, L"42");
  zcutRelRb(list);
  ASSERT_EQ(zcdbEntNext(attribute, end), RTNORM);
  list = zcdbEntGet(end);
  EXPECT_STREQ(Group(list, RTDXF0)->resval.rstring, L"SEQEND");
  zcutRelRb(list);

  zds_name all = {0, 0};
  // Mode X takes the whole database without asking the user. The set stays with the host until
  // zcedSSFree releases it.
  ASSERT_EQ(zcedSSGet(L"X", nullptr, nullptr, nullptr, all), RTNORM);
  EXPECT_EQ(zcedSSMemb(tagged, all), RTNORM);
  EXPECT_NE(zcedSSMemb(attribute, all), RTNORM);
  EXPECT_NE(zcedSSMemb(end, all), RTNORM);
  zcedSSFree(all);
}

TEST_F(DrawingStandInTest, EraseTogglesAndTheWalkGoesOnFromAnErasedEntity) {
  Open("walk_geometry.dxf");
  zds_name first = {0, 0}, second = {0, 0}, next = {0, 0};
  ASSERT_EQ(zcdbEntNext(nullptr, first), RTNORM);
  ASSERT_EQ(zcdbEntNext(first, second), RTNORM);
  ASSERT_EQ(zcdbEntDel(first), RTNORM);
  EXPECT_EQ(zcdbEntGet(first), nullptr);
  // The name of an erased entity must still lead to its successor. A walk that erases the entity
  // it stands on can then go on without fetching the next name beforehand.
  ASSERT_EQ(zcdbEntNext(first, next), RTNORM);
  EXPECT_EQ(next[0], second[0]);
  ASSERT_EQ(zcdbEntDel(first), RTNORM) << "a second call brings it back";
  resbuf* list = zcdbEntGet(first);
  EXPECT_NE(list, nullptr);
  zcutRelRb(list);
  // The last entity's successor is none, erased or not.
  zds_name last = {0, 0};
  ASSERT_EQ(zcdbEntLast(last), RTNORM);
  // Erasing the last entity leaves its name with nothing after it, so the step below has to report
  // the end and not start again from the first entity.
  ASSERT_EQ(zcdbEntDel(last), RTNORM);
  EXPECT_EQ(zcdbEntNext(last, next), RTERROR);
}

TEST_F(DrawingStandInTest, MadeGroupEntitiesKeepTheirGroupsAndExtendedData) {
  // The argument true asks for a default drawing, with the tables and model space that new
  // entities need. No file is read in this test.
  database_ = std::make_unique<ZcDbDatabase>(true);
  zcdbHostApplicationServices()->setWorkingDatabase(database_.get());
  const double centre[3] = {1, 2, 0}, axis[3] = {3, 0, 0};
  // A 0 where a group code is expected ends the argument list, so the kind has to go in under
  // RTDXF0. Reals are written as 0.0 and 3.0 because a variadic call does not convert an int to
  // the double that is read for codes 41 and 42.
  resbuf* make = zcutBuildList(RTDXF0, L"ELLIPSE", 10, centre, 11, axis, 40, 0.5, 41, 0.0, 42, 3.0,
                               62, 5, -3, 1001, L"JOVTEST", 1000, L"marker", 1070, 140, 0);
  ASSERT_NE(make, nullptr);
  ASSERT_EQ(zcdbEntMake(make), RTNORM);
  zcutRelRb(make);
  zds_name last = {0, 0};
  ASSERT_EQ(zcdbEntLast(last), RTNORM);
  resbuf* apps = zcutBuildList(RTSTR, L"*", 0);
  resbuf* list = zcdbEntGetX(last, apps);
  zcutRelRb(apps);
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(Group(list, RTDXF0)->resval.rstring, L"ELLIPSE");
  EXPECT_EQ(Group(list, 62)->resval.rint, 5);
  EXPECT_DOUBLE_EQ(Group(list, 11)->resval.rpoint[0], 3.0);
  EXPECT_DOUBLE_EQ(Group(list, 42)->resval.rreal, 3.0);
  ASSERT_NE(Group(list, -3), nullptr);
  EXPECT_STREQ(Group(list, 1000)->resval.rstring, L"marker");
  EXPECT_EQ(Group(list, 1070)->resval.rint, 140);
  // The copy the walk makes of a block member is the same list made again.
  ASSERT_EQ(zcdbEntMake(list), RTNORM);
  zcutRelRb(list);
  zds_name copy = {0, 0};
  ASSERT_EQ(zcdbEntLast(copy), RTNORM);
  EXPECT_NE(copy[0], last[0]);
  // A kind the host does not know is refused.
  resbuf* unknown = zcutBuildList(RTDXF0, L"JOV_GADGET", 10, centre, 0);
  EXPECT_EQ(zcdbEntMake(unknown), RTREJ);
  zcutRelRb(unknown);
}

TEST_F(DrawingStandInTest, ExplodeMakesADimensionItsBlockAndRefusesOtherKinds) {
  Open("walk_blocks.dxf");
  zds_name dimension = {0, 0}, text = {0, 0}, last = {0, 0};
  ASSERT_TRUE(FindKind(L"DIMENSION", dimension));
  ASSERT_TRUE(FindKind(L"TEXT", text));
  resbuf* list = zcdbEntGet(dimension);
  // Group 2 of a dimension names the block that holds its drawn parts. It is copied because the
  // list is freed before the search uses the name.
  const std::wstring blockName = Group(list, 2)->resval.rstring;
  zcutRelRb(list);
  resbuf* block = zcdbTblSearch(L"BLOCK", blockName.c_str(), 0);
  ASSERT_NE(block, nullptr);
  int members = 0;
  zds_name member = {Group(block, -2)->resval.rlname[0], Group(block, -2)->resval.rlname[1]}, next = {0, 0};
  // The body runs once for the member already in hand, then each step moves member on and counts
  // again. The comma expression does the copying and yields true. For three members the count
  // reaches 3 before zcdbEntNext fails.
  for (bool more = true; more; more = zcdbEntNext(member, next) == RTNORM && (member[0] = next[0], true)) ++members;
  zcutRelRb(block);
  ASSERT_GT(members, 2);
  // Marks the end of the drawing before the command. New entities are appended after this one, so
  // walking on from it meets the exploded parts and nothing older.
  ASSERT_EQ(zcdbEntLast(last), RTNORM);

  resbuf* command = zcutBuildList(RTSTR, L"_EXPLODE", RTENAME, dimension, RTSTR, L"", 0);
  EXPECT_EQ(zcedCommandS(command), RTNORM);
  zcutRelRb(command);
  ZcDbObjectId id;
  // The name still resolves to an id after the explode because erasing marks the object and does
  // not remove it, so isErased can be asked.
  ASSERT_EQ(zcdbGetObjectId(id, dimension), Zcad::eOk);
  EXPECT_TRUE(id.isErased());
  int parts = 0;
  for (zds_name at = {last[0], last[1]}; zcdbEntNext(at, next) == RTNORM; at[0] = next[0]) ++parts;
  EXPECT_EQ(parts, members);

  // Taken again because the first explode added entities. From the old mark, the final check would
  // find the dimension's parts and take them for output of the refused command.
  ASSERT_EQ(zcdbEntLast(last), RTNORM);
  command = zcutBuildList(RTSTR, L"_EXPLODE", RTENAME, text, RTSTR, L"", 0);
  EXPECT_NE(zcedCommandS(command), RTNORM);
  zcutRelRb(command);
  ASSERT_EQ(zcdbGetObjectId(id, text), Zcad::eOk);
  EXPECT_FALSE(id.isErased());
  EXPECT_EQ(zcdbEntNext(last, next), RTERROR) << "a refused explode adds nothing";
}

TEST_F(DrawingStandInTest, ExplodeMakesAnMTextOneTextPerLine) {
  Open("walk_blocks.dxf");
  zds_name mtext = {0, 0}, last = {0, 0}, next = {0, 0};
  ASSERT_TRUE(FindKind(L"MTEXT", mtext));
  ASSERT_EQ(zcdbEntLast(last), RTNORM);
  resbuf* command = zcutBuildList(RTSTR, L"_EXPLODE", RTENAME, mtext, RTSTR, L"", 0);
  EXPECT_EQ(zcedCommandS(command), RTNORM);
  zcutRelRb(command);
  ZcDbObjectId id;
  ASSERT_EQ(zcdbGetObjectId(id, mtext), Zcad::eOk);
  EXPECT_TRUE(id.isErased());
  // "TWO\\PLINES" at (3, 7), 0.2 high, attached at its top left: two lines 5/3 heights apart.
  std::vector<std::wstring> texts;
  std::vector<double> baselines;
  for (zds_name at = {last[0], last[1]}; zcdbEntNext(at, next) == RTNORM; at[0] = next[0]) {
    resbuf* list = zcdbEntGet(next);
    EXPECT_STREQ(Group(list, RTDXF0)->resval.rstring, L"TEXT");
    texts.push_back(Group(list, 1)->resval.rstring);
    EXPECT_NEAR(Group(list, 10)->resval.rpoint[0], 3.0, 1e-12);
    baselines.push_back(Group(list, 10)->resval.rpoint[1]);
    EXPECT_NEAR(Group(list, 40)->resval.rreal, 0.2, 1e-12);
    zcutRelRb(list);
  }
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"TWO", L"LINES"}));
  ASSERT_EQ(baselines.size(), 2u);
  // The attachment point is the top of the text, so the first baseline lies one height lower, at
  // 6.8. The second is 0.2 * 5 / 3, about 0.333, below that, at about 6.467.
  EXPECT_NEAR(baselines[0], 7.0 - 0.2, 1e-12);
  EXPECT_NEAR(baselines[1], 7.0 - 0.2 - 0.2 * 5.0 / 3.0, 1e-12);
}

TEST_F(DrawingStandInTest, ExplodeMakesAPatternHatchItsLinesInsideItsBoundary) {
  Open("walk_blocks.dxf");
  zds_name pattern = {0, 0}, solid = {0, 0}, last = {0, 0}, next = {0, 0};
  ASSERT_TRUE(FindKind(L"HATCH", pattern));
  // Both hatches are looked up before the explode, while the patterned one is still first in the
  // walk. Once it is erased, skipping one would no longer lead to the solid hatch.
  ASSERT_TRUE(FindKind(L"HATCH", solid, 1));
  ASSERT_EQ(zcdbEntLast(last), RTNORM);
  resbuf* command = zcutBuildList(RTSTR, L"_EXPLODE", RTENAME, pattern, RTSTR, L"", 0);
  EXPECT_EQ(zcedCommandS(command), RTNORM);
  zcutRelRb(command);
  int lines = 0;
  for (zds_name at = {last[0], last[1]}; zcdbEntNext(at, next) == RTNORM; at[0] = next[0]) {
    resbuf* list = zcdbEntGet(next);
    ASSERT_STREQ(Group(list, RTDXF0)->resval.rstring, L"LINE");
    // a and b point into the list's own nodes, so the boundary checks have to come before the list
    // is released.
    const double* a = Group(list, 10)->resval.rpoint;
    const double* b = Group(list, 11)->resval.rpoint;
    // ANSI31 runs at 45 degrees; the boundary is the rectangle 6..8 x 3..4.5.
    EXPECT_NEAR(std::fabs(b[1] - a[1]), std::fabs(b[0] - a[0]), 1e-9);
    for (const double* p : {a, b}) {
      // The ends are cut at the boundary by calculation, so they may miss it by a rounding error.
      // The margin allows for that in both directions.
      EXPECT_GE(p[0], 6 - 1e-9);
      EXPECT_LE(p[0], 8 + 1e-9);
      EXPECT_GE(p[1], 3 - 1e-9);
      EXPECT_LE(p[1], 4.5 + 1e-9);
    }
    zcutRelRb(list);
    ++lines;
  }
  EXPECT_EQ(lines, 2) << "as ezdxf lays this pattern over this boundary";
  command = zcutBuildList(RTSTR, L"_EXPLODE", RTENAME, solid, RTSTR, L"", 0);
  EXPECT_NE(zcedCommandS(command), RTNORM) << "a solid fill has no lines to give";
  zcutRelRb(command);
}

TEST(HatchPatternLines, DashesStartAtEachLinesBaseAndStayInside) {
  // A 4 x 2 square, horizontal lines 1 apart from (0, 0.5), dash 1 gap 0.5 dot gap 0.5.
  DxfGroupList groups = {DxfInt(70, 0), DxfInt(91, 1), DxfInt(92, 2), DxfInt(72, 0), DxfInt(73, 1),
                         DxfInt(93, 4), DxfPoint(10, 0, 0), DxfPoint(10, 4, 0), DxfPoint(10, 4, 2),
                         DxfPoint(10, 0, 2), DxfInt(78, 1), DxfReal(53, 0), DxfReal(43, 0), DxfReal(44, 0.5),
                         DxfReal(45, 0), DxfReal(46, 1), DxfInt(79, 4), DxfReal(49, 1), DxfReal(49, -0.5),
                         DxfReal(49, 0), DxfReal(49, -0.5)};
  std::vector<HatchSegment> segments;
  std::string reason;
  // The pattern is 1 + 0.5 + 0 + 0.5 = 2 long, so a row 4 wide holds it twice, giving two dashes
  // and two dots. Two rows fit in the height of 2, which makes 8 segments.
  ASSERT_TRUE(HatchPatternSegments(groups, segments, reason)) << reason;
  // Each of the rows y = 0.5 and 1.5: dashes 0..1 and 2..3, dots at 1.5 and 3.5.
  ASSERT_EQ(segments.size(), 8u);
  for (const HatchSegment& s : segments) {
    // Exact comparison works here because the expected coordinates are multiples of one half,
    // which a double holds without rounding.
    EXPECT_TRUE(s.y1 == 0.5 || s.y1 == 1.5);
    EXPECT_EQ(s.y1, s.y2);
    const bool dash = (s.x1 == 0 && s.x2 == 1) || (s.x1 == 2 && s.x2 == 3);
    const bool dot = s.x1 == s.x2 && (s.x1 == 1.5 || s.x1 == 3.5);
    EXPECT_TRUE(dash || dot) << s.x1 << ".." << s.x2;
  }
  // A pattern far too dense for the boundary is refused, not laid.
  groups[16] = DxfReal(46, 1e-9);
  EXPECT_FALSE(HatchPatternSegments(groups, segments, reason));
  EXPECT_FALSE(reason.empty());
}

TEST_F(DrawingStandInTest, BadDrawingReadsWithItsUnknownKindAndSelfReference) {
  Open("walk_bad.dxf");
  const std::vector<std::wstring> expected = {L"LINE", L"INSERT", L"CIRCLE", L"JOV_GADGET"};
  EXPECT_EQ(Kinds(), expected);
  resbuf* loop = zcdbTblSearch(L"BLOCK", L"LOOP", 0);
  ASSERT_NE(loop, nullptr);
  // The name is copied out of the block's list as two numbers. The member after it is a reference
  // to LOOP itself and must be listed as one plain entity, since a reader that expanded references
  // while loading would never finish on this block.
  zds_name member = {Group(loop, -2)->resval.rlname[0], Group(loop, -2)->resval.rlname[1]}, next = {0, 0};
  ASSERT_EQ(zcdbEntNext(member, next), RTNORM);
  resbuf* inner = zcdbEntGet(next);
  EXPECT_STREQ(Group(inner, 2)->resval.rstring, L"LOOP");
  zcutRelRb(inner);
  zcutRelRb(loop);
}

// The saved drawing lists the same entities with the same groups; ezdxf reads it too.
TEST_F(DrawingStandInTest, SavedDrawingListsTheSameEntities) {
  Open("walk_blocks.dxf");
  const std::vector<std::wstring> before = Kinds();
  TempFile saved(".dxf");
  std::string error;
  ASSERT_TRUE(SaveDrawingFile(*database_, saved.path(), error)) << error;
  std::unique_ptr<ZcDbDatabase> again = OpenDrawingFile(saved.path(), error);
  ASSERT_TRUE(again) << error;
  // Kinds() reads the working database, so the reopened drawing has to be set first. EXPECT lets
  // the test continue after a mismatch, so the line that switches back is still reached before
  // again is destroyed.
  zcdbHostApplicationServices()->setWorkingDatabase(again.get());
  EXPECT_EQ(Kinds(), before);
  zcdbHostApplicationServices()->setWorkingDatabase(database_.get());

  // The comparison above needs no Python and has already run. Without the interpreter or the
  // module, what is skipped is the second reading.
  std::ifstream python("/usr/bin/python3");
  if (!python || std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0)
    GTEST_SKIP() << "ezdxf (python3-ezdxf) reads the saved drawing as an independent check";
  TempFile listing(".txt");
  // std::system returns just an exit status, so the script's output goes to a temporary file that
  // is read back below. The drawing's path is passed as an argument and not pasted into the
  // script.
  const std::string command = "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
                              "print(' '.join(e.dxftype() for e in d.modelspace()))\" '" +
                              saved.path() + "' > '" + listing.path() + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(listing.path());
  std::string line;
  std::getline(in, line);
  std::string expected;
  for (const std::wstring& kind : before) {
    if (kind == L"ATTRIB" || kind == L"SEQEND") continue;  // ezdxf keeps them inside the INSERT
    if (!expected.empty()) expected += ' ';
    // Copies the wide characters one by one into narrow ones, which keeps the text intact because
    // the kind names are plain ASCII.
    expected += std::string(kind.begin(), kind.end());
  }
  EXPECT_EQ(line, expected);
}

}  // namespace

}  // namespace rasterize_walk_drawing_stand_in_test
