// What the SHX text and line type burn tests share: the generated fonts of tests/data/shx on the
// support path with none of them cached, the strokes' recording undone after a test, a text's
// placement, the recorded strokes compared with wanted ones, and a burn over the whole editing
// fixture with a one-pixel pen.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "frame/image_record.h"
#include "platform/host/editor/file_search.h"
#include "rasterize/shape_interpreter.h"
#include "rasterize/shx_font.h"
#include "tests/rasterize/burn_fixture.h"
#include "tests/shx/shx_fixture.h"

// Each test reads the generated fonts afresh.
inline void UseGeneratedShxFonts() {
  jovhost::AddSupportFolder(ShxDataDir());
  for (int slot = 0; slot < 6; ++slot) FreeShxFont(CachedShxFont(slot));
}

// Strokes are burnt again, and the record and its failure count start afresh.
inline void StopRecordingStrokes() {
  SetShxStrokeDrawers(nullptr);
  RecordedStrokes().clear();
  FailAfter() = -1;
}

// Where and how large a text is drawn (radians for the angles).
inline TextPlacement Placement(double x, double y, double height, double width = 1, double rotation = 0,
                               double oblique = 0) {
  TextPlacement placement;
  placement.insertionX = x;
  placement.insertionY = y;
  placement.height = height;
  placement.widthFactor = width;
  placement.rotation = rotation;
  placement.obliqueAngle = oblique;
  return placement;
}

// The recorded strokes are the wanted ones, in order, within 1e-9.
inline void ExpectStrokesNear(const std::vector<RecordedStroke>& want, const std::string& what) {
  const std::vector<RecordedStroke>& got = RecordedStrokes();
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(got[i].kind, want[i].kind) << what << " stroke " << i;
    for (std::size_t k = 0; k < want[i].values.size(); ++k)
      EXPECT_NEAR(got[i].values[k], want[i].values[k], 1e-9) << what << " stroke " << i << " value " << k;
  }
}

// The whole editing fixture is the image's rectangle, texts are burnt with a one-pixel pen, the
// generated fonts are found, and nothing is recorded yet.
class ShxBurnTest : public BurnTest {
 protected:
  void SetUp() override {
    BurnTest::SetUp();
    if (IsSkipped()) return;
    const double rect[4] = {0, 0, kWidth, kHeight};
    std::copy(rect, rect + 4, CurrentImageRecord->imageRect);
    UseGeneratedShxFonts();
    RecordedStrokes().clear();
    FailAfter() = -1;
    CurrentImageRecord->lineWidth = 1;
    CurrentImageRecord->lineWidthIsDefault = 0;
  }
  void TearDown() override {
    StopRecordingStrokes();
    BurnTest::TearDown();
  }
};
