// The editing fixture image shown at 50 pixels per drawing unit, the generated SHX fonts on the
// support path, shapes' strokes recorded in drawing units instead of burnt, the runs of burnt
// pixels along a row or column, and helpers that add text styles and line types to the drawing.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "frame/dcl_dialogs.h"
#include "frame/image_record.h"
#include "frame/pixel_coordinates.h"
#include "platform/host/database/database.h"
#include "platform/host/database/drawing_file.h"
#include "platform/host/database/dxf_group.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/file_search.h"
#include "platform/host/editor/sysvars.h"
#include "rasterize/entity_walk.h"
#include "rasterize/shx_font.h"
#include "tests/rasterize/shx_burn_fixture.h"
#include "tests/shx/shx_fixture.h"

class StrokeRecordingTest : public BurnTest {
 protected:
  static constexpr double kPixelsPerUnit = 50;

  void SetUp() override {
    BurnTest::SetUp();
    if (IsSkipped()) return;
    for (const ZcDbObjectId& id : MainEntityIds(zcdbHostApplicationServices()->workingDatabase())) {
      ZcDbRasterImage* image = nullptr;
      if (zcdbOpenObject(image, id, ZcDb::kForWrite) != Zcad::eOk) continue;
      image->setOrientation(ZcGePoint3d(0, 0, 0), ZcGeVector3d(kWidth / kPixelsPerUnit, 0, 0),
                            ZcGeVector3d(0, kHeight / kPixelsPerUnit, 0));
      image->close();
      ASSERT_EQ(IsmReadImageTransform(id), 1);
    }
    ASSERT_NEAR(IsmPixelScale(), kPixelsPerUnit, 1e-9);
    UseGeneratedShxFonts();
    SetShxStrokeDrawers(&RecordingDrawers());
    RecordedStrokes().clear();
    FailAfter() = -1;
    transcript.take();
  }
  void TearDown() override {
    StopRecordingStrokes();
    BurnTest::TearDown();
  }

  static ZcDbObjectId AddStyle(const wchar_t* name, const wchar_t* file, double widthFactor = 1) {
    ZcDbTextStyleTable* table = nullptr;
    EXPECT_EQ(zcdbHostApplicationServices()->workingDatabase()->getTextStyleTable(table, ZcDb::kForWrite), Zcad::eOk);
    auto* record = new ZcDbTextStyleTableRecord();
    record->setName(name);
    record->setFileName(file);
    record->setXScale(widthFactor);
    ZcDbObjectId id;
    EXPECT_EQ(table->add(id, record), Zcad::eOk);
    record->close();
    table->close();
    return id;
  }

  // One element: its length and, for a shape or text, its groups.
  struct Element {
    double length;
    DxfGroupList groups;
  };
  static Element Dash(double length) { return {length, {}}; }
  static Element Shape(double length, ZcDbObjectId style, int number, double scale, double dx = 0, double dy = 0) {
    return {length, {DxfInt(74, 4), DxfInt(75, number), DxfId(340, style), DxfReal(46, scale), DxfReal(44, dx),
                     DxfReal(45, dy)}};
  }
  static Element Text(double length, ZcDbObjectId style, const wchar_t* text, double scale, double dx = 0,
                      double dy = 0) {
    return {length, {DxfInt(74, 2), DxfInt(75, 0), DxfId(340, style), DxfReal(46, scale), DxfReal(44, dx),
                     DxfReal(45, dy), DxfText(9, text)}};
  }

  static void AddLinetype(const wchar_t* name, const std::vector<Element>& elements) {
    ZcDbLinetypeTable* table = nullptr;
    ASSERT_EQ(zcdbHostApplicationServices()->workingDatabase()->getLinetypeTable(table, ZcDb::kForWrite), Zcad::eOk);
    auto* record = new ZcDbLinetypeTableRecord();
    record->setName(name);
    std::vector<double> dashes;
    std::vector<DxfGroupList> groups;
    for (const Element& e : elements) {
      dashes.push_back(e.length);
      groups.push_back(e.groups);
    }
    record->setDashes(dashes);
    record->setElements(groups);
    ASSERT_EQ(table->add(record), Zcad::eOk);
    record->close();
    table->close();
  }

  static ZcDbLinetypeTableRecord* OpenLinetype(const wchar_t* name) {
    ZcDbLinetypeTable* table = nullptr;
    EXPECT_EQ(zcdbHostApplicationServices()->workingDatabase()->getLinetypeTable(table, ZcDb::kForRead), Zcad::eOk);
    ZcDbLinetypeTableRecord* record = nullptr;
    table->getAt(name, record, ZcDb::kForRead);
    table->close();
    return record;
  }

  static void SetLinetypeScale(double scale) {
    resbuf value{};
    value.restype = RTREAL;
    value.resval.rreal = scale;
    ASSERT_EQ(zcedSetVar(L"LTSCALE", &value), RTNORM);
  }

  // The runs of burnt pixels along the horizontal line y (or the vertical line x), in drawing
  // units along that line: from the first pixel's start to the last pixel's end.
  std::vector<std::pair<double, double>> RunsAlong(bool horizontal, double at) const {
    const BitPicture burnt = Burnt();
    // The pixel a line at that place is drawn in (pixel centres lie half a pixel in).
    const int fixed = static_cast<int>(std::floor((horizontal ? kHeight - at * kPixelsPerUnit : at * kPixelsPerUnit) + 0.5));
    const int count = horizontal ? kWidth : kHeight;
    std::vector<std::pair<double, double>> runs;
    int first = -1;
    for (int i = 0; i <= count; ++i) {
      const bool black = i < count && (horizontal ? burnt.at(i, fixed) : burnt.at(fixed, i));
      if (black && first < 0) first = i;
      if (!black && first >= 0) {
        if (horizontal) runs.push_back({first / kPixelsPerUnit, i / kPixelsPerUnit});
        else runs.push_back({kHeight / kPixelsPerUnit - i / kPixelsPerUnit, kHeight / kPixelsPerUnit - first / kPixelsPerUnit});
        first = -1;
      }
    }
    if (!horizontal) std::reverse(runs.begin(), runs.end());
    return runs;
  }

  // The runs equal the expected ones within a pixel and a half at each end.
  void ExpectRuns(bool horizontal, double at, const std::vector<std::pair<double, double>>& want,
                  const std::string& what) const {
    const auto got = RunsAlong(horizontal, at);
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].first, want[i].first, 1.5 / kPixelsPerUnit) << what << " run " << i;
      EXPECT_NEAR(got[i].second, want[i].second, 1.5 / kPixelsPerUnit) << what << " run " << i;
    }
  }

  // Walks every entity of the fixture drawing (tests/data/dxf_fixtures) in image mode, the drawing
  // made the working one meanwhile; the walk's answer for each, in the drawing's order.
  std::vector<int> WalkDrawing(const std::string& name) {
    std::string error;
    const auto database = OpenDrawingFile(std::string(JOV_TEST_DATA_DIR) + "/dxf_fixtures/" + name, error);
    EXPECT_TRUE(database) << error;
    if (!database) return {};
    struct Working {
      ZcDbDatabase* before = zcdbHostApplicationServices()->workingDatabase();
      ~Working() { zcdbHostApplicationServices()->setWorkingDatabase(before); }
    } restore;
    zcdbHostApplicationServices()->setWorkingDatabase(database.get());
    RasterizeSettings.saveVectors = 0;
    CurrentImageRecord->lineWidth = 1;
    CurrentImageRecord->lineWidthIsDefault = 0;
    std::vector<int> answers;
    zds_name current = {0, 0}, next = {0, 0};
    for (int s = zcdbEntNext(nullptr, next); s == RTNORM; s = zcdbEntNext(current, next)) {
      current[0] = next[0];
      current[1] = next[1];
      answers.push_back(Burn([&] { return DrawEntityToRaster(current, nullptr, 1, 0, L"", 1); }));
    }
    return answers;
  }
};
