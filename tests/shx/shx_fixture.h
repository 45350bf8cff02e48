// The generated SHX fonts of tests/data/shx on the support path, the shipped prompts installed,
// the command line captured, and the shapes' strokes recorded in drawing units instead of burnt.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/host/editor/file_search.h"
#include "rasterize/shape_interpreter.h"
#include "rasterize/shx_font.h"
#include "tests/frame/frame_fixtures.h"

inline std::string ShxDataDir() { return std::string(JOV_TEST_DATA_DIR) + "/shx"; }

// One recorded stroke: a segment (x1, y1, x2, y2), an arc (cx, cy, r, start, end) or a circle
// (cx, cy, r).
struct RecordedStroke {
  std::string kind;
  std::vector<double> values;
};

inline std::vector<RecordedStroke>& RecordedStrokes() {
  static std::vector<RecordedStroke> strokes;
  return strokes;
}

// The drawers' answers: 2 once `failAfter` strokes have been taken (negative: never).
inline int& FailAfter() {
  static int after = -1;
  return after;
}

inline int Record(std::string kind, std::vector<double> values) {
  if (FailAfter() >= 0 && static_cast<int>(RecordedStrokes().size()) >= FailAfter()) return 2;
  RecordedStrokes().push_back({std::move(kind), std::move(values)});
  return 0;
}

inline const ShxStrokeDrawers& RecordingDrawers() {
  static const ShxStrokeDrawers drawers = {
      [](const geoPoint& a, const geoPoint& b, double, const TransformChain*) {
        return Record("segment", {a.x, a.y, b.x, b.y});
      },
      [](ArcRecord& arc, double, const TransformChain*) {
        return Record("arc", {arc.centreX, arc.centreY, arc.radiusX, arc.startAngle, arc.endAngle});
      },
      [](ArcRecord& circle, double, const TransformChain*) {
        return Record("circle", {circle.centreX, circle.centreY, circle.radiusX});
      }};
  return drawers;
}

class ShxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    jovhost::SetSupportPath({ShxDataDir()});
    SetShxStrokeDrawers(&RecordingDrawers());
    RecordedStrokes().clear();
    FailAfter() = -1;
    ClearCache();
    transcript.take();
  }
  void TearDown() override {
    ClearCache();
    SetShxStrokeDrawers(nullptr);
    jovhost::SetSupportPath({});
  }
  static void ClearCache() {
    for (int slot = 0; slot < 6; ++slot) FreeShxFont(CachedShxFont(slot));
  }

  static ShxFont* Open(std::string name, int streamOnly = 0) {
    ShxFontMetrics metrics;
    return OpenShxFont(streamOnly, name, metrics);
  }

  // Draws the shape at the origin, identity matrix, scale 1, pen at the origin; the answer.
  static int Draw(ShxFont* font, ShxShape shape, int vertical = 0, ShxPen* penOut = nullptr, double* scaleOut = nullptr,
                  const double* m = nullptr, double rotation = 0) {
    static const double identity[4] = {1, 0, 0, 1};
    const double base[2] = {0, 0};
    ShxPen pen;
    double scale = 1;
    const int answer = DrawShxShape(font, shape, base, m != nullptr ? m : identity, pen, scale, rotation, vertical,
                                    nullptr, 1);
    if (penOut != nullptr) *penOut = pen;
    if (scaleOut != nullptr) *scaleOut = scale;
    return answer;
  }

  static nlohmann::json Expectations(const std::string& font) {
    std::ifstream in(ShxDataDir() + "/" + font + ".json");
    return nlohmann::json::parse(in);
  }

  TranscriptCapture transcript;
};

// Angles compared around the circle.
inline double AngleGap(double a, double b) {
  const double twoPi = 2 * std::numbers::pi;
  double gap = std::fmod(std::fabs(a - b), twoPi);
  return std::min(gap, twoPi - gap);
}

// The recorded strokes equal the expected ones (the generator's JSON list) within `tolerance`.
inline void ExpectStrokes(const nlohmann::json& expected, const std::vector<RecordedStroke>& recorded,
                          const std::string& what, double tolerance = 1e-9) {
  ASSERT_EQ(expected.size(), recorded.size()) << what;
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    const nlohmann::json& want = expected[i];
    const RecordedStroke& got = recorded[i];
    ASSERT_EQ(want[0].get<std::string>(), got.kind) << what << " stroke " << i;
    ASSERT_EQ(want.size() - 1, got.values.size()) << what << " stroke " << i;
    for (std::size_t v = 0; v < got.values.size(); ++v) {
      const double w = want[v + 1].get<double>();
      const bool angle = got.kind == "arc" && v >= 3;
      const double gap = angle ? AngleGap(w, got.values[v]) : std::fabs(w - got.values[v]);
      EXPECT_LE(gap, tolerance) << what << " stroke " << i << " value " << v << ": " << w << " vs " << got.values[v];
    }
  }
}
