// The drawing of the raster snap tests: a sheet of one-pixel lines and dots shown by one image
// entity at the origin, one drawing unit per pixel, made active by JACTIVE in a document of its
// own, with the scripted raster object snap in the engine. Pixel column c, row r (the engine's
// corner of the pixel) is the drawing point (c, 150 - r).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "commands/raster_snap_state.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "image/jactive_command.h"
#include "platform/host/editor/input.h"
#include "platform/host/editor/script_session.h"
#include "platform/host/runtime/doc_manager.h"
#include "raster/rastedit/redit_backends.h"
#include "tests/image/image_fixtures.h"
#include "tests/snaps/scripted_raster_snap.h"
#include "tests/support/pbm_bridge.h"
#include "tests/support/picture_model.h"
#include "tests/support/temp_file.h"

class RasterSnapTest : public ImageDrawingTest {
 protected:
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 150;

  void SetUp() override {
    ImageDrawingTest::SetUp();
    if (!ToolAvailable("pnmtotiff")) GTEST_SKIP() << "pnmtotiff (netpbm) makes the fixture image";
    document_ = zcDocManagerPtr()->createDocument(L"Snaps.dwg", database());
    BitPicture sheet(kHeight, kWidth);
    auto row = [&](int r, int c0, int c1) { for (int c = c0; c <= c1; ++c) sheet.set(c, r, 1); };
    auto column = [&](int c, int r0, int r1) { for (int r = r0; r <= r1; ++r) sheet.set(c, r, 1); };
    // A T: row 40 from column 20 to 100, column 60 down from it to row 90.
    row(40, 20, 100);
    column(60, 40, 90);
    // A second T with a line end close to its junction: row 100 from 130 to 170, column 150
    // down to 130, and column 156 from row 104 to 120.
    row(100, 130, 170);
    column(150, 100, 130);
    column(156, 104, 120);
    // Dots: three on a circle, three in a row.
    for (auto [c, r] : kDots) sheet.set(c, r, 1);
    ASSERT_TRUE(WritePbmFile(pbm_.path(), sheet));
    const std::string convert = "pnmtotiff -g4 '" + pbm_.path() + "' > '" + tiff_.path() + "' 2>/dev/null";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    DefaultImageRecord.unitsPerInch = 1;
    DefaultImageRecord.baseUnitsPerInch = 1;
    DefaultUnitsPerInch = 1;
    entity_ = PlaceEntity(AttachDefinition(L"snaps", std::wstring(tiff_.path().begin(), tiff_.path().end())));
    ASSERT_EQ(CmdJACTIVE(), 1) << transcript.take();
    transcript.take();
    InstallScriptedRasterSnap();
    AutoRasterSnap = 0;
  }

  void TearDown() override {
    ImageDrawingTest::TearDown();
    AutoRasterSnap = 0;
    ReditBackends().objectSnap = nullptr;
    if (document_ != nullptr) zcDocManagerPtr()->destroyDocument(document_);
  }

  ZcEdInputPointManager* PointManager() { return document_->inputPointManager(); }

  // The drawing point of a pixel corner.
  static std::wstring At(double c, double r) {
    return std::to_wstring(c) + L"," + std::to_wstring(kHeight - r);
  }

  // The texts typed into the command line so far, in order.
  std::vector<std::string> Typed() {
    std::vector<std::string> typed;
    static const std::regex kTyped(R"(\[typed: ([^\]]*)\])");
    const std::string text = transcript.take();
    for (std::sregex_iterator it(text.begin(), text.end(), kTyped), end; it != end; ++it)
      typed.push_back((*it)[1]);
    return typed;
  }

  // The texts typed, each then read by a point prompt so that none is left for the next one.
  std::vector<std::string> TakeTyped() {
    std::vector<std::string> typed = Typed();
    ReadTyped(typed.size());
    return typed;
  }
  void ReadTyped(std::size_t count) {
    jovhost::ScopedAnswers none({});
    for (std::size_t i = 0; i < count; ++i) {
      zds_point point;
      zcedGetPoint(nullptr, nullptr, point);
    }
    transcript.take();
  }

  static constexpr std::pair<int, int> kDots[] = {{130, 20}, {170, 20}, {150, 50},
                                                  {20, 130}, {40, 130}, {60, 130}};
  ZcApDocument* document_ = nullptr;

 private:
  TempFile pbm_{".pbm"};
  TempFile tiff_{".tif"};
  ZcDbObjectId entity_;
};
