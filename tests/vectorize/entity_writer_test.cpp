// The entity writer and the smoothing collector on a drawing of the host stand-in: layers by kind,
// pen colours by width, stroke widths of a replay, the same answers in inch and metric drawings,
// arc angles in pixel coordinates, and a long collected polyline replayed in pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "frame/configured_settings.h"
#include "frame/dcl_dialogs.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "platform/host/database/database.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/editor/sysvars.h"
#include "platform/host/runtime/doc_manager.h"
#include "tests/frame/document_drawing_fixture.h"
#include "tests/host/transcript_capture.h"
#include "vectorize/vector_collector.h"
#include "vectorize/vector_entity_writer.h"
#include "vectorize/vector_run_state.h"

namespace vectorize_entity_writer_test {

namespace {

struct DrawnEntity {
  std::wstring type;
  std::wstring layer;
  int color = -1;
  int vertices = 0;
  std::vector<double> firstPoint;
};

class EntityWriterTest : public DocumentDrawingTest {
 protected:
  void SetUp() override {
    DocumentDrawingTest::SetUp();
    settings_ = ConversionSettings;
    VectorRun = VectorRunState{};
    ImageRecord& r = *CurrentImageRecord;
    r.resolution = 300;
    r.units = 1;
    r.unitsPerInch = 1;
    for (int i = 0; i < kPenTableSize; ++i) {
      r.penTable[i].pen = i + 1;
      r.penTable[i].width = 0.01 * (i + 1);  // 3, 6, 9 ... pixels at 300 dpi
    }
  }
  void TearDown() override {
    ReplayCollectedVectors(0);
    ConversionSettings = settings_;
    VectorRun = VectorRunState{};
    DocumentDrawingTest::TearDown();
  }
  // The drawing's entities in order, vertices counted into their polyline.
  std::vector<DrawnEntity> Entities() {
    std::vector<DrawnEntity> entities;
    ForEachEntityList([&](const zds_name at, const resbuf* list) {
      DrawnEntity e;
      for (const resbuf* item = list; item != nullptr; item = item->rbnext) {
        if (item->restype == RTDXF0) e.type = item->resval.rstring;
        if (item->restype == 8) e.layer = item->resval.rstring;
        if (item->restype == 62) e.color = item->resval.rint;
        if (item->restype == 10 && e.firstPoint.empty())
          e.firstPoint = {item->resval.rpoint[0], item->resval.rpoint[1]};
      }
      ZcDbObjectId id;
      ZcDb2dPolyline* polyline = nullptr;
      if (e.type == L"POLYLINE" && zcdbGetObjectId(id, at) == Zcad::eOk &&
          zcdbOpenObject(polyline, id, ZcDb::kForRead) == Zcad::eOk) {
        e.vertices = static_cast<int>(polyline->vertices().size());
        e.firstPoint = {polyline->vertices().front().point.x, polyline->vertices().front().point.y};
        polyline->close();
      }
      entities.push_back(e);
    });
    return entities;
  }

  ConversionSettingsRecord settings_{};
  TranscriptCapture transcript;
};

TEST_F(EntityWriterTest, PensAndStrokeWidthsAreTheSameInInchAndMetricDrawings) {
  struct Units {
    std::int32_t units;
    double unitsPerInch;
    double lineWidth;  // 0.02 inch in the drawing's units
  };
  for (const Units u : {Units{1, 1.0, 0.02}, Units{2, 25.4, 0.508}}) {
    ImageRecord& r = *CurrentImageRecord;
    r.units = u.units;
    r.unitsPerInch = u.unitsPerInch;
    r.lineWidth = u.lineWidth;
    EXPECT_EQ(NearestPenIndex(9 * 1024), 2) << u.units;
    EXPECT_EQ(NearestPenIndex(10 * 1024), 2) << u.units;
    ConversionSettings.widthMode = 1;
    EXPECT_EQ(ReplayStrokeWidth(10 * 1024), 9) << u.units;
    ConversionSettings.widthMode = 3;
    EXPECT_EQ(ReplayStrokeWidth(10 * 1024), 6) << u.units;
  }
  // Its own width, rounded half away from zero.
  ConversionSettings.widthMode = 2;
  EXPECT_EQ(ReplayStrokeWidth(1536), 2);
  EXPECT_EQ(ReplayStrokeWidth(1535), 1);
}

TEST_F(EntityWriterTest, EquallyNearPensGoToTheLowerOne) {
  CurrentImageRecord->penTable[0].width = 0.01;  // 3 pixels
  CurrentImageRecord->penTable[1].width = 0.03;  // 9 pixels
  EXPECT_EQ(NearestPenIndex(6 * 1024), 0);
}

TEST_F(EntityWriterTest, ArcAnglesCountUpwardsFromPixelRows) {
  const double pi = std::numbers::pi;
  EXPECT_DOUBLE_EQ(PixelDirectionAngle(50, 50, 50, 20), pi / 2);
  EXPECT_DOUBLE_EQ(PixelDirectionAngle(50, 50, 50, 80), 3 * pi / 2);
  EXPECT_DOUBLE_EQ(PixelDirectionAngle(50, 50, 80, 50), 0);
  EXPECT_DOUBLE_EQ(PixelDirectionAngle(50, 50, 20, 50), pi);
}

TEST_F(EntityWriterTest, LayersAndColoursByKind) {
  std::wcscpy(LineStyleLayerName, L"Styles");
  EXPECT_EQ(VectorEntityLayer(1), nullptr);
  EXPECT_EQ(VectorEntityLayer(16), nullptr);
  for (int kind : {17, 18, 19}) EXPECT_STREQ(VectorEntityLayer(kind), L"Styles");
  for (int kind : {257, 273}) EXPECT_STREQ(VectorEntityLayer(kind), L"JovHatches");
  std::wcscpy(LineStyleLayerName, L"JovLinestyles");

  ConversionSettings.colorByWidth = 1;
  std::int32_t line[5] = {0, 0, 100 << 10, 0, 9 * 1024};
  std::int32_t styled[5] = {0, 10 << 10, 100 << 10, 10 << 10, 3 * 1024};
  std::int32_t triangle[6] = {0, 0, 10 << 10, 0, 5 << 10, 8 << 10};
  EXPECT_EQ(WriteVectorEntity(1, line), 1);
  EXPECT_EQ(WriteVectorEntity(273, styled), 1);
  EXPECT_EQ(WriteVectorEntity(4, triangle), 1);
  ConversionSettings.colorByWidth = 0;
  EXPECT_EQ(WriteVectorEntity(1, line), 1);
  const std::vector<DrawnEntity> e = Entities();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].type, L"LINE");
  EXPECT_EQ(e[0].color, 3);  // pen row 2 (9 pixels) has pen number 3
  EXPECT_EQ(e[1].layer, L"JovHatches");
  EXPECT_EQ(e[1].color, 1);
  EXPECT_EQ(e[2].type, L"SOLID");
  EXPECT_EQ(e[2].color, -1) << "solids never take a pen colour";
  EXPECT_EQ(e[3].color, -1) << "no colour without colouring by width";
  EXPECT_EQ(VectorRun.counters[0], 3);
  EXPECT_EQ(VectorRun.counters[3], 1);
}

TEST_F(EntityWriterTest, LongCollectedPolylineIsReplayedInPieces) {
  std::vector<double> data = {1024, 300};
  for (int i = 0; i < 300; ++i) {
    data.push_back(i);
    data.push_back(2 * i);
  }
  ASSERT_EQ(CollectVectorPrimitive(5, data.data()), 1);
  std::int32_t line[5] = {0, 0, 10 << 10, 0, 1024};
  ASSERT_EQ(CollectVectorPrimitive(1, line), 1);
  EXPECT_EQ(ReplayCollectedVectors(1), 1);
  const std::vector<DrawnEntity> e = Entities();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].type, L"LINE") << "plain primitives are replayed first";
  EXPECT_EQ(e[1].vertices, 126);
  EXPECT_EQ(e[2].vertices, 127);
  EXPECT_EQ(e[3].vertices, 49);
  // Each later piece starts where the one before ended, at points 125 and 251.
  EXPECT_EQ(e[2].firstPoint, (std::vector<double>{125, 250}));
  EXPECT_EQ(e[3].firstPoint, (std::vector<double>{251, 502}));
  // The lists are gone: a second replay writes nothing.
  ReplayCollectedVectors(1);
  EXPECT_EQ(Entities().size(), 4u);
}

// A primitive the drawing does not take is answered 0, so that the engine leaves its pixels, and
// counted; before, the writer answered 1 for an arc of radius 0 the drawing refused, and the
// erase took some 150 px of ink about it with no entity written.
TEST_F(EntityWriterTest, PrimitivesTheDrawingDoesNotTakeAreAnsweredUnwritten) {
  ResetVectorCounters();
  struct Case {
    int kind;
    std::vector<std::int32_t> words;
    int answer;
  };
  const Case cases[] = {
      // An arc of radius 0 with its ends 8 px from its centre.
      {2, {50 << 10, 50 << 10, 0, 58 << 10, 50 << 10, 50 << 10, 42 << 10, 2048}, 0},
      // Radius 20 with an end 5 px from the centre.
      {2, {50 << 10, 50 << 10, 20 << 10, 70 << 10, 50 << 10, 50 << 10, 45 << 10, 2048}, 0},
      // A circle of radius 0: the drawing refuses it.
      {3, {50 << 10, 50 << 10, 0, 2048}, 0},
      // A quarter arc of radius 8, ends on its circle.
      {2, {50 << 10, 50 << 10, 8 << 10, 58 << 10, 50 << 10, 50 << 10, 42 << 10, 2048}, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::int32_t> words = c.words;
    EXPECT_EQ(WriteVectorEntity(c.kind, words.data()), c.answer) << c.kind << " " << c.words[2];
  }
  const std::vector<DrawnEntity> e = Entities();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].type, L"ARC");
  EXPECT_EQ(VectorRun.unwritten, 3);
  EXPECT_EQ(VectorRun.counters[1], 1);
  EXPECT_EQ(VectorRun.counters[2], 0);
  const std::string said = transcript.take();
  EXPECT_NE(said.find("The drawing refused the entity."), std::string::npos) << said;
  EXPECT_NE(said.find("The entity could not be described to the drawing."), std::string::npos)
      << said;
}

// A refused primitive keeps its pixels and is reported: a conversion that wrote the rest of its
// page did its work (the invoice form's one refused circle once failed the whole command); one
// whose every primitive was refused did not.
TEST_F(EntityWriterTest, AConversionFailsOnlyWhenTheDrawingTookNothing) {
  std::int32_t noRadius[4] = {50 << 10, 50 << 10, 0, 2048};
  std::int32_t line[5] = {0, 0, 10 << 10, 0, 1024};
  ResetVectorCounters();
  EXPECT_TRUE(ConversionWritten());  // nothing found, nothing refused
  EXPECT_EQ(WriteVectorEntity(3, noRadius), 0);
  EXPECT_FALSE(ConversionWritten());
  EXPECT_EQ(WriteVectorEntity(1, line), 1);
  EXPECT_TRUE(ConversionWritten());
  transcript.take();
}

TEST_F(EntityWriterTest, NothingIsWrittenOnceTheReplayFailed) {
  VectorRun.replayAborted = 1;
  std::int32_t line[5] = {0, 0, 10 << 10, 0, 1024};
  EXPECT_EQ(WriteVectorEntity(1, line), 0);
  EXPECT_TRUE(Entities().empty());
}

}  // namespace

}  // namespace vectorize_entity_writer_test
