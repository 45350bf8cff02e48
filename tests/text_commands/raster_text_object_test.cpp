// The raster text object: the angle folding and snapping of text directions, the turned boxes of
// TEXT and MTEXT entities, what reading an entity fills in, and the temporary MTEXT made and
// edited through the host's text editor (accepted or declined).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "frame/database_utilities.h"
#include "platform/host/database/database.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/mtext.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/script_answers.h"
#include "rasterize/raster_text_object.h"
#include "tests/frame/frame_fixtures.h"

namespace text_commands_raster_text_object_test {

namespace {

constexpr double kPi = std::numbers::pi;
double Radians(double degrees) { return degrees * kPi / 180; }

TEST(TextAngles, FoldingGivesTheAcuteAngleWithTheXAxis) {
  const struct {
    double degrees, folded;
  } cases[] = {{0, 0}, {-0.0, 0}, {30, 30}, {90, 90}, {91, 89}, {181, 1}, {270, 90}, {-30, 30}, {359, 1}};
  for (const auto& c : cases)
    EXPECT_NEAR(FoldAngle(Radians(c.degrees)), Radians(c.folded), 1e-12) << c.degrees;
}

TEST(TextAngles, SnappingToFiveDegrees) {
  // Less than 0.29 steps above a multiple drops to it, at least 0.72 steps rises to the next,
  // the band between keeps its value.
  const struct {
    double degrees, snapped;
  } cases[] = {{0, 0}, {1, 0}, {1.4, 0}, {2, 2}, {3, 3}, {3.5, 3.5}, {4, 5}, {46, 45}, {89, 90}, {92, 92}};
  for (const auto& c : cases)
    EXPECT_NEAR(SnapTextAngle(Radians(c.degrees)), Radians(c.snapped), 1e-12) << c.degrees;
  // Snapped vertical is exactly the quarter turn, which the TEXT box rule tests for.
  EXPECT_EQ(SnapTextAngle(FoldAngle(Radians(89))), kPi / 2);
  EXPECT_EQ(SnapTextAngle(FoldAngle(Radians(91))), kPi / 2);
  EXPECT_EQ(SnapTextAngle(1e-9), 0.0);
}

// Checks the box as a rectangle: its first side along the direction with the given length, its
// second side across it with the given height, centred on the point.
void ExpectTurnedBox(const JovPoint box[4], double angle, double length, double height, JovPoint centre) {
  const double c = std::cos(angle), s = std::sin(angle);
  const JovPoint expected[4] = {
      {centre.x - c * length / 2 + s * height / 2, centre.y - s * length / 2 - c * height / 2},
      {centre.x + c * length / 2 + s * height / 2, centre.y + s * length / 2 - c * height / 2},
      {centre.x + c * length / 2 - s * height / 2, centre.y + s * length / 2 + c * height / 2},
      {centre.x - c * length / 2 - s * height / 2, centre.y - s * length / 2 + c * height / 2},
  };
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(box[i].x, expected[i].x, 1e-9) << "corner " << i;
    EXPECT_NEAR(box[i].y, expected[i].y, 1e-9) << "corner " << i;
  }
}

class TextObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    previous_ = zcdbHostApplicationServices()->workingDatabase();
    database_ = std::make_unique<ZcDbDatabase>(true);
    zcdbHostApplicationServices()->setWorkingDatabase(database_.get());
    jovhost::ClearAnswers();
  }
  void TearDown() override {
    jovhost::ClearAnswers();
    zcdbHostApplicationServices()->setWorkingDatabase(previous_);
  }

  ZcDbObjectId Append(ZcDbEntity* entity) {
    ZcDbObjectId id;
    EXPECT_EQ(AppendToModelSpace(id, entity), 0);
    entity->close();
    return id;
  }
  ZcDbObjectId AddText(double degrees, const wchar_t* string = L"ABCDEF") {
    auto* text = new ZcDbText;
    text->setDatabaseDefaults(database_.get());
    text->setPosition({10, 20, 0});
    text->setHeight(2);
    text->setRotation(Radians(degrees));
    text->setTextString(string);
    return Append(text);
  }
  TranscriptCapture transcript;
  std::unique_ptr<ZcDbDatabase> database_;

 private:
  ZcDbDatabase* previous_ = nullptr;
};

TEST_F(TextObjectTest, TextBoxesByRotation) {
  // Near-horizontal and near-vertical texts take their extents' rectangle; others a box turned
  // with the text, as long as the extents' diagonal and 1.15 times the height across.
  const struct {
    double degrees;
    bool axisParallel;
  } cases[] = {{1, true}, {3, false}, {181, true}, {89, true}, {91, true}, {92, false}};
  for (const auto& c : cases) {
    const ZcDbObjectId id = AddText(c.degrees);
    CJtext text;
    ASSERT_EQ(text.readTextEntity(id), 1);
    EXPECT_EQ(text.m_textKind, 7);
    EXPECT_EQ(text.m_mtextId, id);
    EXPECT_DOUBLE_EQ(text.m_height, 2);
    EXPECT_DOUBLE_EQ(text.m_angle, Radians(c.degrees));
    EXPECT_DOUBLE_EQ(text.m_insPnt.x, 10);
    ZcDbExtents e;
    ASSERT_EQ(GetEntityExtents(id, e), 1);
    SCOPED_TRACE(c.degrees);
    if (c.axisParallel) {
      EXPECT_DOUBLE_EQ(text.m_box[0].x, e.minPoint.x);
      EXPECT_DOUBLE_EQ(text.m_box[0].y, e.minPoint.y);
      EXPECT_DOUBLE_EQ(text.m_box[1].x, e.maxPoint.x);
      EXPECT_DOUBLE_EQ(text.m_box[1].y, e.minPoint.y);
      EXPECT_DOUBLE_EQ(text.m_box[2].x, e.maxPoint.x);
      EXPECT_DOUBLE_EQ(text.m_box[2].y, e.maxPoint.y);
      EXPECT_DOUBLE_EQ(text.m_box[3].x, e.minPoint.x);
      EXPECT_DOUBLE_EQ(text.m_box[3].y, e.maxPoint.y);
    } else {
      const double diagonal = std::hypot(e.maxPoint.x - e.minPoint.x, e.maxPoint.y - e.minPoint.y);
      ExpectTurnedBox(text.m_box, Radians(c.degrees), diagonal, 2.3,
                      {(e.minPoint.x + e.maxPoint.x) / 2, (e.minPoint.y + e.maxPoint.y) / 2});
    }
  }
}

// An MTEXT whose extents are 10 x 4 around (5, 2), 4 high.
MTextBoxInput TenByFour() {
  MTextBoxInput in;
  in.extents.minPoint = {0, 0, 0};
  in.extents.maxPoint = {10, 4, 0};
  in.actualHeight = 4;
  in.actualWidth = 8;
  in.textHeight = 1;
  return in;
}

TEST(MTextBox, WidthZeroTakesTheLargerSideOfTheExtents) {
  MTextBoxInput in = TenByFour();
  JovPoint box[4];
  EXPECT_EQ(MTextBoxFromParts(in, box), 0);
  ExpectTurnedBox(box, 0, 10, 4, {5, 2});
  // Its own width, where it has one, is the box's.
  in.width = 12;
  in.actualWidth = 12;
  EXPECT_EQ(MTextBoxFromParts(in, box), 0);
  ExpectTurnedBox(box, 0, 12, 4, {5, 2});
}

TEST(MTextBox, AWiderTextMovesTheCentreByItsAttachment) {
  // Width 0 (10 from the extents) and an actual width of 14: the box grows to 14, its centre
  // moving by 2 against the text direction for left attachments, along it for right ones.
  const struct {
    int attachment;
    double shift;
  } cases[] = {{1, -2}, {2, 0}, {3, 2}, {4, -2}, {5, 0}, {6, 2}, {7, -2}, {8, 0}, {9, 2}};
  for (const auto& c : cases) {
    for (double degrees : {0.0, 90.0}) {
      MTextBoxInput in = TenByFour();
      in.actualWidth = 14;
      in.attachment = c.attachment;
      in.rotation = Radians(degrees);
      JovPoint box[4];
      EXPECT_EQ(MTextBoxFromParts(in, box), 1);
      SCOPED_TRACE(::testing::Message() << "attachment " << c.attachment << " at " << degrees);
      const JovPoint centre{5 + c.shift * std::cos(in.rotation), 2 + c.shift * std::sin(in.rotation)};
      ExpectTurnedBox(box, in.rotation, 14, 4, centre);
    }
  }
  // Dynamic columns count their column width; static ones do not.
  MTextBoxInput in = TenByFour();
  in.columnWidth = 16;
  in.attachment = 5;
  JovPoint box[4];
  in.columnType = 1;
  EXPECT_EQ(MTextBoxFromParts(in, box), 0);
  in.columnType = 2;
  EXPECT_EQ(MTextBoxFromParts(in, box), 1);
  ExpectTurnedBox(box, 0, 16, 4, {5, 2});
}

TEST(MTextBox, ABorderEnlargesTheBoxByTheTextHeight) {
  MTextBoxInput in = TenByFour();
  in.border = true;
  in.textHeight = 1.5;
  in.rotation = Radians(30);
  JovPoint box[4];
  EXPECT_EQ(MTextBoxFromParts(in, box), 1);
  ExpectTurnedBox(box, in.rotation, 11.5, 5.5, {5, 2});
}

TEST_F(TextObjectTest, ReadingAnMTextTakesItsLayout) {
  auto* mtext = new ZcDbMText;
  mtext->setDatabaseDefaults(database_.get());
  mtext->setTextHeight(1);
  mtext->setContents(L"first line\\Pthe second");
  mtext->setAttachmentMovingLocation(ZcDbMText::kBottomLeft);
  mtext->setLocation({3, 4, 0});
  mtext->setRotation(Radians(20));
  mtext->setShowBorders(true);
  MTextBoxInput expected;
  mtext->getGeomExtents(expected.extents);
  expected.rotation = mtext->rotation();
  expected.actualHeight = mtext->actualHeight();
  expected.actualWidth = mtext->actualWidth();
  expected.border = true;
  expected.textHeight = 1;
  expected.attachment = 7;
  const ZcDbObjectId id = Append(mtext);
  CJtext text;
  ASSERT_EQ(text.readTextEntity(id), 1);
  EXPECT_EQ(text.m_textKind, 15);
  EXPECT_DOUBLE_EQ(text.m_height, expected.actualHeight);
  EXPECT_DOUBLE_EQ(text.m_insPnt.x, 3);
  EXPECT_DOUBLE_EQ(text.m_insPnt.y, 4);
  EXPECT_EQ(text.m_boxWidened, 1);
  JovPoint box[4];
  MTextBoxFromParts(expected, box);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(text.m_box[i].x, box[i].x);
    EXPECT_DOUBLE_EQ(text.m_box[i].y, box[i].y);
  }
}

TEST_F(TextObjectTest, TheStyleWithoutATypefaceIsMarked) {
  // The drawing's Standard style names no TrueType face; a style with one does.
  const ZcDbObjectId plain = AddText(0);
  CJtext text;
  ASSERT_EQ(text.readTextEntity(plain), 1);
  EXPECT_EQ(text.m_noTypeface, 1);
  ZcDbTextStyleTable* table = nullptr;
  ASSERT_EQ(database_->getTextStyleTable(table, ZcDb::kForWrite), Zcad::eOk);
  auto* record = new ZcDbTextStyleTableRecord();
  record->setName(L"FACE");
  record->setFont(L"DejaVu Sans", false, false, 1, 0);
  ZcDbObjectId style;
  ASSERT_EQ(table->add(style, record), Zcad::eOk);
  record->close();
  table->close();
  ZcDbText* entity = nullptr;
  ASSERT_EQ(zcdbOpenObject(entity, plain, ZcDb::kForWrite), Zcad::eOk);
  entity->setTextStyle(style);
  entity->close();
  ASSERT_EQ(text.readTextEntity(plain), 1);
  EXPECT_EQ(text.m_noTypeface, 0);
}

TEST_F(TextObjectTest, ReadingAnotherKindLeavesThePlacementAtZero) {
  auto* line = new ZcDbLine({1, 2, 0}, {5, 6, 0});
  const ZcDbObjectId id = Append(line);
  CJtext text;
  text.place({7, 8}, 1, 2);
  ASSERT_EQ(text.readTextEntity(id), 1);
  EXPECT_EQ(text.m_textKind, -1);
  EXPECT_EQ(text.m_insPnt.x, 0);
  EXPECT_EQ(text.m_angle, 0);
  EXPECT_EQ(text.m_height, 0);
  EXPECT_EQ(text.m_mtextId, id);
  // An id that opens nothing.
  CJtext none;
  EXPECT_EQ(none.readTextEntity(ZcDbObjectId()), 0);
  EXPECT_NE(transcript.take().find("Error: Can't open Text objects"), std::string::npos);
}

TEST_F(TextObjectTest, NewMTextAcceptedOrDeclined) {
  CJtext declined;
  declined.place({2, 3}, Radians(10), 0.5);
  jovhost::QueueAnswer("mtedit", L"^C");
  EXPECT_EQ(declined.createMText(), 0);
  zds_name last = {0, 0};
  EXPECT_NE(zcdbEntLast(last), RTNORM) << "the declined MTEXT is erased";

  CJtext accepted;
  accepted.place({2, 3}, Radians(10), 0.5);
  jovhost::QueueAnswer("mtedit", L"NEW {\\LTEXT}");
  ASSERT_EQ(accepted.createMText(), 1);
  EXPECT_EQ(accepted.m_textKind, 15);
  ZcDbMText* mtext = nullptr;
  ASSERT_EQ(zcdbOpenObject(mtext, accepted.m_mtextId, ZcDb::kForRead), Zcad::eOk);
  EXPECT_EQ(mtext->contents(), L"NEW {\\LTEXT}");
  EXPECT_EQ(mtext->attachment(), ZcDbMText::kBottomLeft);
  EXPECT_DOUBLE_EQ(mtext->location().x, 2);
  EXPECT_DOUBLE_EQ(mtext->location().y, 3);
  EXPECT_DOUBLE_EQ(mtext->rotation(), Radians(10));
  EXPECT_DOUBLE_EQ(mtext->textHeight(), 0.5);
  mtext->close();
  accepted.deleteEntity();
  EXPECT_NE(zcdbEntLast(last), RTNORM);
}

TEST_F(TextObjectTest, EditingATextThroughATemporaryMText) {
  const ZcDbObjectId id = AddText(0, L"OLD");
  CJtext text;
  ASSERT_EQ(text.readTextEntity(id), 1);
  // Declined: the TEXT keeps its string and is visible; no MTEXT stays.
  jovhost::QueueAnswer("mtedit", L"^C");
  EXPECT_EQ(text.editText(), 0);
  ZcDbText* entity = nullptr;
  ASSERT_EQ(zcdbOpenObject(entity, id, ZcDb::kForRead), Zcad::eOk);
  EXPECT_STREQ(entity->textStringConst(), L"OLD");
  EXPECT_EQ(entity->visibility(), ZcDb::kVisible);
  entity->close();
  zds_name last = {0, 0}, name = {0, 0};
  ASSERT_EQ(zcdbEntLast(last), RTNORM);
  ASSERT_EQ(zcdbGetZdsName(name, id), Zcad::eOk);
  EXPECT_EQ(last[0], name[0]) << "the text is the drawing's last entity";
  // Accepted: the MTEXT's contents become one TEXT line.
  jovhost::QueueAnswer("mtedit", L"NEW\\Pa {\\Ounder}");
  EXPECT_EQ(text.editText(), 1);
  ASSERT_EQ(zcdbOpenObject(entity, id, ZcDb::kForRead), Zcad::eOk);
  EXPECT_STREQ(entity->textStringConst(), L"NEW a %%ounder");
  EXPECT_EQ(entity->visibility(), ZcDb::kVisible);
  ZcDbExtents extents;
  entity->getGeomExtents(extents);
  entity->close();
  EXPECT_DOUBLE_EQ(text.m_extents.maxPoint.x, extents.maxPoint.x);
  ASSERT_EQ(zcdbEntLast(last), RTNORM);
  EXPECT_EQ(last[0], name[0]);
}

TEST_F(TextObjectTest, TheBoxAsAClosedPolygon) {
  CJtext text;
  for (int i = 0; i < 4; ++i) text.m_box[i] = {double(i), double(10 * i)};
  geoPoint vertices[5] = {};
  geoPolyline polygon{};
  polygon.vertices = vertices;
  text.boxPolygon(polygon);
  EXPECT_EQ(polygon.flags, 1);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(vertices[i].x, double(i % 4));
    EXPECT_EQ(vertices[i].y, double(10 * (i % 4)));
  }
}

}  // namespace

}  // namespace text_commands_raster_text_object_test
