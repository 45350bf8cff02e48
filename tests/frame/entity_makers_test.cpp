// Entity makers on a drawing of the host stand-in: the groups each maker writes, the text height
// snap and rotation, the straightened line, splines' colours, and the drawing's DXF export read
// back by ezdxf.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "frame/entity_makers.h"
#include "frame/image_record.h"
#include "platform/host/database/database.h"
#include "platform/host/database/drawing_file.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/editor/file_search.h"
#include "platform/host/editor/sysvars.h"
#include "platform/host/runtime/doc_manager.h"
#include "tests/frame/frame_fixtures.h"

namespace frame_entity_makers_test {

namespace {

// The groups of an entity list by code (the first of each code); strings are copied apart.
struct EntityGroups {
  std::map<int, resbuf> values;
  std::map<int, std::wstring> texts;
  const resbuf& at(int code) const { return values.at(code); }
  std::size_t count(int code) const { return values.count(code); }
};

EntityGroups Groups(const zds_name entity, std::wstring& type) {
  EntityGroups groups;
  resbuf* list = zcdbEntGet(entity);
  for (resbuf* item = list; item != nullptr; item = item->rbnext) {
    const int code = item->restype == RTDXF0 ? 0 : item->restype;
    if (ResbufKindOf(item->restype) == ResbufValueKind::kString) {
      groups.texts.emplace(code, item->resval.rstring != nullptr ? item->resval.rstring : L"");
      if (code == 0) type = item->resval.rstring;
    } else {
      groups.values.emplace(code, *item);
    }
  }
  zcutRelRb(list);
  return groups;
}

class EntityMakers : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    zcdbHostApplicationServices()->setWorkingDatabase(&db_);
    document_ = zcDocManagerPtr()->createDocument(L"Makers.dwg", &db_);
    saved_ = *CurrentImageRecord;
  }
  void TearDown() override {
    *CurrentImageRecord = saved_;
    zcDocManagerPtr()->destroyDocument(document_);
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
    jovhost::ResetSysVars();
  }
  // The last entity's groups.
  EntityGroups Last(std::wstring& type) {
    zds_name last;
    EXPECT_EQ(zcdbEntLast(last), RTNORM);
    return Groups(last, type);
  }
  double TextHeight(double requested) {
    const double at[2] = {0, 0};
    EXPECT_EQ(MakeTextEntity(requested, at, 0, L"A", -1, nullptr), 1);
    std::wstring type;
    return Last(type).at(40).resval.rreal;
  }

  ZcDbDatabase db_{true};
  ZcApDocument* document_ = nullptr;
  ImageRecord saved_;
  TranscriptCapture transcript;
};

TEST_F(EntityMakers, ListsCarryTheirGroups) {
  CurrentImageRecord->penTable[0].pen = 5;
  std::wstring type;
  MakeLineEntity({0, 0, 10, 5}, 0, -1, nullptr);
  auto line = Last(type);
  EXPECT_EQ(type, L"LINE");
  EXPECT_EQ(line.count(62), 0u) << "pen -1 writes no colour";
  EXPECT_EQ(line.at(11).resval.rpoint[0], 10);

  MakeArcEntity({{1, 2, 3}, 0.5, 2.0}, 0, 0, L"Traced");
  auto arc = Last(type);
  EXPECT_EQ(type, L"ARC");
  EXPECT_EQ(arc.at(62).resval.rint, 5) << "pen 0 takes the first row's number";
  EXPECT_EQ(arc.at(50).resval.rreal, 0.5);
  EXPECT_EQ(arc.texts.at(8), L"Traced");

  const double triangle[6] = {0, 0, 4, 0, 2, 3};
  MakeSolidEntity(triangle, -1, nullptr);
  auto solid = Last(type);
  EXPECT_EQ(type, L"SOLID");
  EXPECT_EQ(solid.at(12).resval.rpoint[1], 3);
  EXPECT_EQ(solid.at(13).resval.rpoint[1], 3);
  EXPECT_EQ(transcript.take(), "");
}

TEST_F(EntityMakers, TextHeightSnapsAndRotationIsSinglePrecision) {
  ImageRecord& record = *CurrentImageRecord;
  const double heights[8] = {2.5, 0, 5, 0, 0, 0, 0, 0};
  std::copy(heights, heights + 8, record.textHeights);
  record.units = 1;
  EXPECT_EQ(TextHeight(3.9), 5);
  EXPECT_EQ(TextHeight(3.75), 2.5) << "equal distances keep the earlier height";
  std::fill(record.textHeights, record.textHeights + 8, 0.0);
  record.textHeights[0] = 0.1;
  record.units = 2;
  EXPECT_DOUBLE_EQ(TextHeight(1), 2.54);
  std::fill(record.textHeights, record.textHeights + 8, 0.0);
  resbuf size{};
  size.restype = RTREAL;
  size.resval.rreal = 0.75;
  zcedSetVar(L"TEXTSIZE", &size);
  EXPECT_EQ(TextHeight(3), 0.75) << "no configured height: the host's text size";

  const double at[2] = {1, 1};
  EXPECT_EQ(MakeTextEntity(1, at, 90, nullptr, -1, nullptr), 0);
  EXPECT_EQ(MakeTextEntity(1, at, 90, L"Rotated", -1, nullptr), 1);
  std::wstring type;
  auto text = Last(type);
  EXPECT_EQ(type, L"TEXT");
  EXPECT_EQ(text.at(50).resval.rreal, 1.5707963705062866);
  EXPECT_EQ(text.texts.at(1), L"Rotated");
}

TEST_F(EntityMakers, StraightenedLines) {
  // Without an active image one pixel is one drawing unit.
  struct Case {
    geoLine line;
    double tolerance;
    geoLine expected;
  } cases[] = {
      {{0, 0, 100, 3}, 5, {0, 1.5, 100, 1.5}},
      {{0, 0, 100, 3}, 2, {0, 0, 100, 3}},
      {{0, 0, 100, 6}, 10, {0, 0, 100, 6}},
      {{0, 0, 3, 100}, 5, {1.5, 0, 1.5, 100}},
      {{2, 2, 2, 2}, 5, {2, 2, 2, 2}},
  };
  for (Case& c : cases) {
    MakeStraightenedLineEntity(c.line, c.tolerance, -1, nullptr);
    EXPECT_EQ(c.line.x1, c.expected.x1);
    EXPECT_EQ(c.line.y1, c.expected.y1);
    EXPECT_EQ(c.line.x2, c.expected.x2);
    EXPECT_EQ(c.line.y2, c.expected.y2);
  }
}

TEST_F(EntityMakers, SplineColourIsAColourNumber) {
  CurrentImageRecord->penTable[7].pen = 3;
  const geoPoint points[3] = {{0, 0}, {5, 5}, {10, 0}};
  for (int colour : {0, 256, 7}) {
    ASSERT_EQ(MakeSplineEntity(3, points, 0, colour, nullptr), 1);
    std::wstring type;
    auto spline = Last(type);
    EXPECT_EQ(type, L"SPLINE");
    if (colour == 7) {
      EXPECT_EQ(spline.at(62).resval.rint, 7);
    } else {
      EXPECT_TRUE(spline.count(62) == 0 || spline.at(62).resval.rint == 256) << colour;
    }
  }
}

TEST_F(EntityMakers, ZoomOnlyWhenTheBoxReachesOut) {
  // A drawing with extents from (0, 0) to (100, 100).
  MakeLineEntity({0, 0, 100, 100}, 0, -1, nullptr);
  transcript.take();
  ZoomToIncludeBox(10, 10, 20, 20);
  EXPECT_EQ(transcript.take().find("host command"), std::string::npos);
}

TEST_F(EntityMakers, ZoomToScaledExtentsSendsTheScaledCorners) {
  MakeLineEntity({-10, 5, 100, 40}, 0, -1, nullptr);
  transcript.take();
  ZoomToScaledExtents(2);
  const std::string text = transcript.take();
  EXPECT_NE(text.find("[host command: ZOOM -20,10 200,80]"), std::string::npos) << text;
}

TEST_F(EntityMakers, FileNamedByTheDrawingNameVariable) {
  char pattern[] = "/tmp/jov_named_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  std::ofstream(folder + "/plan.tif") << "x";
  const std::vector<std::string> searchPath = jovhost::SupportPath();
  jovhost::SetSupportPath({folder});
  const std::wstring found = jovhost::Utf8ToWide(folder + "/plan.tif");
  const wchar_t* const suffixes[] = {L".dwg", L".tif", nullptr};
  struct Case {
    std::wstring drawingName;
    int answer;
    std::wstring name, extension;
    bool message;
  } cases[] = {
      {L"plan", 1, found, L".tif", false},
      {found, 1, found, L".tif", false},
      {L"DRAWING1.DWG", 0, L"DRAWING1.DWG", L"", false},
      {L"missing", 0, L"missing", L"", true},
      {jovhost::Utf8ToWide(folder + "/plan.dwg"), 0, jovhost::Utf8ToWide(folder + "/plan.dwg"),
       L"", true},
  };
  for (const Case& c : cases) {
    jovhost::SetHostString(L"DWGNAME", c.drawingName);
    std::wstring name, extension;
    EXPECT_EQ(FindFileNamedByVariable(name, extension, suffixes), c.answer);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(extension, c.extension);
    const std::string text = transcript.take();
    EXPECT_EQ(text.find("cannot be found") != std::string::npos, c.message) << text;
  }
  jovhost::SetSupportPath(searchPath);
  std::remove((folder + "/plan.tif").c_str());
  rmdir(folder.c_str());
}

TEST_F(EntityMakers, DrawingAndItsDxfExportHoldTheEntities) {
  MakeLineEntity({0, 0, 10, 0}, 0, -1, nullptr);
  MakeArcEntity({{0, 0, 5}, 0, 1.5}, 0, -1, nullptr);
  MakeCircleEntity({20, 20, 2}, 0, -1, nullptr);
  const double triangle[6] = {0, 0, 4, 0, 2, 3};
  MakeSolidEntity(triangle, -1, nullptr);
  const geoPoint square[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  MakePolylineEntity(5, square, 0, -1, nullptr);
  MakePolylineEntity(0, square, 0, -1, nullptr);
  const double at[2] = {3, 4};
  MakeTextEntity(2.5, at, 0, L"PLAN", -1, nullptr);
  EXPECT_EQ(transcript.take(), "");

  std::map<std::wstring, int> kinds;
  zds_name entity{}, next{};
  for (int status = zcdbEntNext(nullptr, next); status == RTNORM;
       status = zcdbEntNext(entity, next)) {
    entity[0] = next[0];
    entity[1] = next[1];
    std::wstring type;
    Groups(entity, type);
    ++kinds[type];
  }
  const std::map<std::wstring, int> expected = {{L"LINE", 1}, {L"ARC", 1},     {L"CIRCLE", 1},
                                                {L"SOLID", 1}, {L"POLYLINE", 2}, {L"TEXT", 1}};
  EXPECT_EQ(kinds, expected);

  if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-ezdxf is not installed";
  char folder[] = "/tmp/makersXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/makers.dxf";
  std::string error;
  ASSERT_TRUE(SaveDrawingFile(db_, path, error)) << error;
  const std::string script = std::string(folder) + "/read.py";
  std::ofstream(script) << "import ezdxf, sys\n"
                           "doc = ezdxf.readfile(sys.argv[1])\n"
                           "for e in doc.modelspace():\n"
                           "    if e.dxftype() in ('POLYLINE', 'LWPOLYLINE'):\n"
                           "        print('POLYLINE', len(e) if e.dxftype() == 'LWPOLYLINE' else len(e.vertices))\n"
                           "    else:\n"
                           "        print(e.dxftype())\n";
  const std::string out = std::string(folder) + "/out.txt";
  ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + path + " > " + out).c_str()), 0);
  std::stringstream read;
  read << std::ifstream(out).rdbuf();
  EXPECT_EQ(read.str(), "LINE\nARC\nCIRCLE\nSOLID\nPOLYLINE 5\nPOLYLINE 0\nTEXT\n");
  std::remove(out.c_str());
  std::remove(script.c_str());
  std::remove(path.c_str());
  rmdir(folder);
}

}  // namespace

}  // namespace frame_entity_makers_test
