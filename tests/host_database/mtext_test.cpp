// Multi-line texts of the drawing: contents and their single-line form, layout and extents,
// attachment moves, transforms, explode, files, attribute definitions with embedded text, and
// transactions that put the drawing back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/database/database.h"
#include "platform/host/database/drawing_file.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/entity_copy.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/mtext.h"
#include "platform/host/database/mtext_attribute_definition.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/database/transaction_manager.h"
#include "tests/host_database/model_space_entity.h"

namespace host_database_mtext_test {

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Every character one text height wide: widths the tests can count.
class CountingMeasure : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTextLineMeasure([](const std::wstring& line, double height, ZcDbObjectId) { return height * double(line.size()); });
  }
  void TearDown() override { SetTextLineMeasure(nullptr); }
};

void ExpectPoint(const ZcGePoint3d& p, double x, double y, const char* what) {
  EXPECT_NEAR(p.x, x, 1e-9) << what;
  EXPECT_NEAR(p.y, y, 1e-9) << what;
}

TEST(MTextContents, SingleLineFormOfFormattingCodes) {
  struct Case {
    const wchar_t* contents;
    const wchar_t* line;
  } cases[] = {
      {L"plain", L"plain"},
      {L"one\\Ptwo", L"one two"},
      {L"a\\Xb", L"a b"},
      {L"\\Lunder\\l and \\Oover\\o", L"%%uunder%%u and %%oover%%o"},
      {L"back\\\\slash \\{braces\\}", L"back\\slash {braces}"},
      {L"{\\fArial|b1;bold} {\\H2x;big}\\C1;red", L"bold bigred"},
      {L"\\A1;\\W0.8;\\Q15;\\T1.2;\\pxi-3;x", L"x"},
      {L"sign \\U+2205 kept", L"sign \\U+2205 kept"},
      {L"\\S1^2; and \\S3/4;", L"1/2 and 3/4"},
      {L"non\\~breaking", L"non breaking"},
      {L"100%%% %%d", L"100%%% %%d"},
      {L"unfinished \\H2", L"unfinished "},
      {L"trailing \\", L"trailing \\"},
  };
  for (const Case& c : cases) EXPECT_EQ(MTextToSingleLine(c.contents), c.line) << std::wstring(c.contents).size();
  EXPECT_EQ(MTextParagraphs(L"one\\P{\\Ltwo}\\Pthree"), (std::vector<std::wstring>{L"one", L"%%utwo", L"three"}));
}

TEST(MTextContents, LongContentsSplitIntoChunksAndJoinAgain) {
  ZcDbMText mtext;
  std::wstring longText(600, L'x');
  longText += L"end";
  ASSERT_EQ(mtext.setContents(longText.c_str()), Zcad::eOk);
  EXPECT_EQ(mtext.contents(), longText);
  int chunks = 0;
  for (const DxfGroup& g : mtext.groups()) chunks += g.code == 3;
  EXPECT_EQ(chunks, 2);
  ASSERT_EQ(mtext.setContents(L"short"), Zcad::eOk);
  EXPECT_EQ(mtext.contents(), L"short");
  EXPECT_EQ(mtext.setContents(nullptr), Zcad::eInvalidInput);
}

TEST(MTextProperties, SettersCheckTheirValuesAndKeepTheText) {
  ZcDbMText mtext;
  EXPECT_EQ(mtext.setTextHeight(0), Zcad::eInvalidInput);
  EXPECT_EQ(mtext.setTextHeight(NAN), Zcad::eInvalidInput);
  EXPECT_EQ(mtext.setWidth(-1), Zcad::eInvalidInput);
  EXPECT_EQ(mtext.setLineSpacingFactor(5), Zcad::eInvalidInput);
  EXPECT_EQ(mtext.setDirection({0, 0, 0}), Zcad::eInvalidInput);
  EXPECT_EQ(mtext.setAttachment(ZcDbMText::AttachmentPoint(10)), Zcad::eInvalidInput);
  EXPECT_EQ(mtext.textHeight(), 1);
  ASSERT_EQ(mtext.setRotation(kPi / 6), Zcad::eOk);
  EXPECT_NEAR(mtext.rotation(), kPi / 6, 1e-12);
  EXPECT_NEAR(mtext.direction().y, 0.5, 1e-12);
  ASSERT_EQ(mtext.setShowBorders(true), Zcad::eOk);
  EXPECT_TRUE(mtext.showBorders());
  ASSERT_EQ(mtext.setColumnType(ZcDbMText::kDynamicColumns), Zcad::eOk);
  ASSERT_EQ(mtext.setColumnWidth(12), Zcad::eOk);
  ASSERT_EQ(mtext.setColumnGutterWidth(1.5), Zcad::eOk);
  ASSERT_EQ(mtext.setColumnCount(2), Zcad::eOk);
  ASSERT_EQ(mtext.setColumnHeight(1, 7), Zcad::eOk);
  ASSERT_EQ(mtext.setColumnAutoHeight(true), Zcad::eOk);
  ASSERT_EQ(mtext.setColumnFlowReversed(true), Zcad::eOk);
  double height = -1;
  EXPECT_EQ(mtext.getColumnHeight(0, height), Zcad::eOk);
  EXPECT_EQ(height, 0);
  EXPECT_EQ(mtext.getColumnHeight(1, height), Zcad::eOk);
  EXPECT_EQ(height, 7);
  EXPECT_EQ(mtext.getColumnHeight(2, height), Zcad::eInvalidInput);
  EXPECT_EQ(mtext.columnType(), ZcDbMText::kDynamicColumns);
  EXPECT_EQ(mtext.columnWidth(), 12);
  EXPECT_EQ(mtext.columnGutterWidth(), 1.5);
  EXPECT_EQ(mtext.columnCount(), 2);
  EXPECT_TRUE(mtext.columnAutoHeight());
  EXPECT_TRUE(mtext.columnFlowReversed());
  // The columns' groups do not disturb the text's own.
  ASSERT_EQ(mtext.setTextHeight(2.5), Zcad::eOk);
  EXPECT_EQ(mtext.textHeight(), 2.5);
  EXPECT_NEAR(mtext.rotation(), kPi / 6, 1e-12);
}

TEST_F(CountingMeasure, LinesBreakAtParagraphsAndBetweenWordsAtTheWidth) {
  ZcDbMText mtext;
  mtext.setContents(L"aa bb cc\\Pextraordinary");
  ASSERT_EQ(mtext.setWidth(5), Zcad::eOk);
  const std::vector<ZcDbMText::Line> lines = mtext.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, L"aa bb");
  EXPECT_EQ(lines[1].text, L"cc");
  EXPECT_EQ(lines[2].text, L"extraordinary");  // a word wider than the width stands alone
  EXPECT_EQ(mtext.actualWidth(), 13);
  EXPECT_NEAR(mtext.actualHeight(), 1 + 2 * 5.0 / 3.0, 1e-12);
  mtext.setLineSpacingFactor(2);
  EXPECT_NEAR(mtext.actualHeight(), 1 + 4 * 5.0 / 3.0, 1e-12);
  mtext.setWidth(0);
  EXPECT_EQ(mtext.lines().size(), 2u);
}

TEST_F(CountingMeasure, ExtentsFollowTheAttachmentAndTheRotation) {
  // Two lines of widths 4 and 2 at height 1: actual size 4 x (1 + 5/3).
  const double h = 1 + 5.0 / 3.0;
  struct Case {
    ZcDbMText::AttachmentPoint attachment;
    double minX, minY, maxX, maxY;
  } cases[] = {
      {ZcDbMText::kTopLeft, 10, 20 - h, 14, 20},        {ZcDbMText::kTopCenter, 8, 20 - h, 12, 20},
      {ZcDbMText::kMiddleRight, 6, 20 - h / 2, 10, 20 + h / 2}, {ZcDbMText::kBottomLeft, 10, 20, 14, 20 + h},
      {ZcDbMText::kBottomRight, 6, 20, 10, 20 + h},
  };
  for (const Case& c : cases) {
    ZcDbMText mtext;
    mtext.setContents(L"abcd\\Pef");
    mtext.setLocation({10, 20, 0});
    mtext.setAttachment(c.attachment);
    ZcDbExtents e;
    ASSERT_EQ(mtext.getGeomExtents(e), Zcad::eOk);
    ExpectPoint(e.minPoint, c.minX, c.minY, "min");
    ExpectPoint(e.maxPoint, c.maxX, c.maxY, "max");
  }
  ZcDbMText turned;
  turned.setContents(L"abcd\\Pef");
  turned.setLocation({10, 20, 0});
  turned.setRotation(kPi / 2);
  ZcDbExtents e;
  turned.getGeomExtents(e);
  ExpectPoint(e.minPoint, 10, 20, "turned min");
  ExpectPoint(e.maxPoint, 10 + h, 24, "turned max");
}

TEST_F(CountingMeasure, MovingTheAttachmentKeepsTheBoxInPlace) {
  ZcDbMText mtext;
  mtext.setContents(L"abcd\\Pef");
  mtext.setWidth(10);
  mtext.setLocation({0, 0, 0});
  const double h = mtext.actualHeight();
  ASSERT_EQ(mtext.setAttachmentMovingLocation(ZcDbMText::kMiddleCenter), Zcad::eOk);
  EXPECT_EQ(mtext.attachment(), ZcDbMText::kMiddleCenter);
  ExpectPoint(mtext.location(), 5, -h / 2, "middle centre");
  ASSERT_EQ(mtext.setAttachmentMovingLocation(ZcDbMText::kBottomLeft), Zcad::eOk);
  ExpectPoint(mtext.location(), 0, -h, "bottom left");
  // Without a width the widest line gives the box; a turned text moves along its own axes.
  ZcDbMText turned;
  turned.setContents(L"abcd");
  turned.setRotation(kPi / 2);
  turned.setAttachmentMovingLocation(ZcDbMText::kTopRight);
  ExpectPoint(turned.location(), 0, 4, "turned top right");
  // The plain setter leaves the location.
  turned.setAttachment(ZcDbMText::kBottomLeft);
  ExpectPoint(turned.location(), 0, 4, "plain setter");
}

TEST_F(CountingMeasure, TransformsScaleUniformlyAndRefuseUnevenOrMirroredMaps) {
  ZcDbMText mtext;
  mtext.setContents(L"abc");
  mtext.setLocation({1, 0, 0});
  mtext.setTextHeight(2);
  mtext.setWidth(10);
  mtext.setColumnType(ZcDbMText::kStaticColumns);
  mtext.setColumnWidth(4);
  ZcGeMatrix3d move, turn, scale;
  move.setToTranslation({5, 6, 0});
  turn.setToRotation(kPi / 6);
  scale.setToScaling(2);
  ASSERT_EQ(mtext.transformBy(move * turn * scale), Zcad::eOk);
  ExpectPoint(mtext.location(), 5 + 2 * std::cos(kPi / 6), 6 + 2 * std::sin(kPi / 6), "location");
  EXPECT_NEAR(mtext.rotation(), kPi / 6, 1e-12);
  EXPECT_NEAR(mtext.textHeight(), 4, 1e-12);
  EXPECT_NEAR(mtext.width(), 20, 1e-12);
  EXPECT_NEAR(mtext.columnWidth(), 8, 1e-12);
  const DxfGroupList before = mtext.groups();
  ZcGeMatrix3d uneven, mirror;
  uneven.entry[0][0] = 2;
  mirror.entry[0][0] = -1;
  EXPECT_EQ(mtext.transformBy(uneven), Zcad::eInvalidInput);
  EXPECT_EQ(mtext.transformBy(mirror), Zcad::eInvalidInput);
  EXPECT_EQ(mtext.groups(), before);
  // A negative uniform scale of the plane turns the text half round within it.
  ZcGeMatrix3d half;
  half.setToScaling(-1);
  ASSERT_EQ(mtext.transformBy(half), Zcad::eOk);
  EXPECT_NEAR(mtext.rotation(), kPi / 6 - kPi, 1e-12);
  EXPECT_EQ(mtext.normal(), ZcGeVector3d(0, 0, 1));
  EXPECT_NEAR(mtext.textHeight(), 4, 1e-12);
}

TEST_F(CountingMeasure, ExplodeGivesOneTextPerLineWhereTheLinesAre) {
  ZcDbDatabase db;
  zcdbHostApplicationServices()->setWorkingDatabase(&db);
  auto* mtext = new ZcDbMText;
  mtext->setDatabaseDefaults(&db);
  mtext->setContents(L"{\\C1;abcd}\\P\\Pef");
  mtext->setLocation({10, 20, 0});
  mtext->setTextHeight(2);
  mtext->setAttachment(ZcDbMText::kBottomRight);
  mtext->setColorIndex(3);
  AppendToModelSpace(db, mtext);
  std::vector<std::unique_ptr<ZcDbText>> parts;
  ASSERT_EQ(mtext->explode(parts), Zcad::eOk);
  ASSERT_EQ(parts.size(), 2u);  // the empty middle line gives no text
  const double spacing = 2 * 5.0 / 3.0, total = 2 + 2 * spacing;
  EXPECT_STREQ(parts[0]->textStringConst(), L"abcd");
  ExpectPoint(parts[0]->position(), 10 - 8, 20 + total - 2, "first line");
  EXPECT_STREQ(parts[1]->textStringConst(), L"ef");
  ExpectPoint(parts[1]->position(), 10 - 4, 20 + total - 2 - 2 * spacing, "last line");
  EXPECT_EQ(parts[1]->height(), 2);
  EXPECT_EQ(parts[1]->colorIndex(), 3);
  EXPECT_EQ(parts[1]->textStyle(), db.textstyle());
  zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

struct TempFolder {
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "jovmtext-XXXXXX").string();
    path = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string file(const std::string& name) const { return (fs::path(path) / name).string(); }
  std::string path;
};

TEST(MTextFiles, DxfAndJsonDrawingsKeepEveryProperty) {
  TempFolder folder;
  for (const char* name : {"mtext.dxf", "mtext.json"}) {
    ZcDbDatabase db;
    zcdbHostApplicationServices()->setWorkingDatabase(&db);
    auto* mtext = new ZcDbMText;
    mtext->setDatabaseDefaults(&db);
    const std::wstring contents = L"{\\Lfirst} line\\Psecond " + std::wstring(300, L'z');
    mtext->setContents(contents.c_str());
    mtext->setLocation({3, 4, 0});
    mtext->setTextHeight(0.25);
    mtext->setWidth(6);
    mtext->setRotation(kPi / 3);
    mtext->setAttachment(ZcDbMText::kMiddleCenter);
    mtext->setLineSpacingStyle(ZcDbMText::kExactly);
    mtext->setLineSpacingFactor(1.5);
    mtext->setShowBorders(true);
    mtext->setColumnType(ZcDbMText::kStaticColumns);
    mtext->setColumnCount(2);
    mtext->setColumnWidth(3);
    mtext->setColumnHeight(1, 2.5);
    AppendToModelSpace(db, mtext);
    std::string error;
    ASSERT_TRUE(SaveDrawingFile(db, folder.file(name), error)) << error;
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
    std::unique_ptr<ZcDbDatabase> read = OpenDrawingFile(folder.file(name), error);
    ASSERT_TRUE(read) << error;
    zcdbHostApplicationServices()->setWorkingDatabase(read.get());
    ZcDbMText* back = nullptr;
    for (const ZcDbObjectId& id : read->allObjectIds()) {
      if (!back && id.stub()->object && std::wstring(id.stub()->object->dxfName()) == L"MTEXT") {
        ASSERT_EQ(zcdbOpenObject(back, id, ZcDb::kForRead), Zcad::eOk) << name;
      }
    }
    ASSERT_NE(back, nullptr) << name;
    EXPECT_EQ(back->contents(), contents) << name;
    ExpectPoint(back->location(), 3, 4, name);
    EXPECT_NEAR(back->textHeight(), 0.25, 1e-12) << name;
    EXPECT_NEAR(back->width(), 6, 1e-12) << name;
    EXPECT_NEAR(back->rotation(), kPi / 3, 1e-9) << name;
    EXPECT_EQ(back->attachment(), ZcDbMText::kMiddleCenter) << name;
    EXPECT_EQ(back->lineSpacingStyle(), ZcDbMText::kExactly) << name;
    EXPECT_EQ(back->lineSpacingFactor(), 1.5) << name;
    EXPECT_TRUE(back->showBorders()) << name;
    EXPECT_EQ(back->columnType(), ZcDbMText::kStaticColumns) << name;
    EXPECT_EQ(back->columnCount(), 2) << name;
    double height = 0;
    EXPECT_EQ(back->getColumnHeight(1, height), Zcad::eOk) << name;
    EXPECT_EQ(height, 2.5) << name;
    EXPECT_EQ(back->textStyle(), read->textstyle()) << name;
    back->close();
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
  }
}

TEST(MTextFiles, EzdxfReadsTheWrittenMTextAndTrueTypeStyle) {
  if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0) GTEST_SKIP() << "python3-ezdxf is not installed";
  TempFolder folder;
  ZcDbDatabase db;
  zcdbHostApplicationServices()->setWorkingDatabase(&db);
  ZcDbTextStyleTable* table = nullptr;
  ASSERT_EQ(db.getTextStyleTable(table, ZcDb::kForWrite), Zcad::eOk);
  auto* style = new ZcDbTextStyleTableRecord;
  style->setName(L"FACE");
  style->setFileName(L"DejaVuSans.ttf");
  style->setFont(L"DejaVu Sans", false, true, 0, 34);
  ZcDbObjectId styleId;
  ASSERT_EQ(table->add(styleId, style), Zcad::eOk);
  style->close();
  table->close();
  auto* mtext = new ZcDbMText;
  mtext->setDatabaseDefaults(&db);
  mtext->setTextStyle(styleId);
  mtext->setContents(L"one\\Ptwo");
  mtext->setLocation({3, 4, 0});
  mtext->setTextHeight(0.5);
  mtext->setWidth(6);
  mtext->setRotation(kPi / 6);
  mtext->setAttachment(ZcDbMText::kBottomCenter);
  AppendToModelSpace(db, mtext);
  std::string error;
  const std::string path = folder.file("mtext.dxf");
  ASSERT_TRUE(SaveDrawingFile(db, path, error)) << error;
  zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
  const std::string script = folder.file("read.py"), output = folder.file("read.out");
  std::ofstream(script) << "import ezdxf\n"
                           "doc = ezdxf.readfile(r'" << path << "')\n"
                           "m = doc.modelspace().query('MTEXT')[0]\n"
                           "print(repr(m.text), tuple(m.dxf.insert), m.dxf.char_height, m.dxf.width, m.dxf.attachment_point,\n"
                           "      round(m.get_rotation(), 9), m.dxf.style)\n"
                           "s = doc.styles.get('FACE')\n"
                           "print(s.dxf.font, s.get_extended_font_data())\n";
  ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " > " + output + " 2>&1").c_str()), 0);
  std::ifstream in(output);
  std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(read.find("'one\\\\Ptwo' (3.0, 4.0, 0.0) 0.5 6.0 8 30.0 FACE"), std::string::npos) << read;
  EXPECT_NE(read.find("DejaVuSans.ttf ('DejaVu Sans', True, False)"), std::string::npos) << read;
}

TEST(MTextFiles, EntityListsAndCopiesMakeMTexts) {
  ZcDbDatabase db;
  zcdbHostApplicationServices()->setWorkingDatabase(&db);
  resbuf* list = zcutBuildList(RTDXF0, L"MTEXT", 10, std::vector<double>{1, 2, 0}.data(), 40, 0.5, 1,
                               L"made\\Pby list", 71, 5, 0);
  ASSERT_EQ(zcdbEntMake(list), RTNORM);
  zcutRelRb(list);
  zds_name last = {0, 0};
  ASSERT_EQ(zcdbEntLast(last), RTNORM);
  ZcDbObjectId id;
  ASSERT_EQ(zcdbGetObjectId(id, last), Zcad::eOk);
  ZcDbMText* mtext = nullptr;
  ASSERT_EQ(zcdbOpenObject(mtext, id, ZcDb::kForRead), Zcad::eOk);
  EXPECT_EQ(mtext->text(), L"made\nby list");
  EXPECT_EQ(mtext->attachment(), ZcDbMText::kMiddleCenter);
  std::unique_ptr<ZcDbEntity> copy = CopyOfEntity(*mtext);
  mtext->close();
  ASSERT_NE(dynamic_cast<ZcDbMText*>(copy.get()), nullptr);
  EXPECT_EQ(static_cast<ZcDbMText*>(copy.get())->contents(), L"made\\Pby list");
  // An attachment outside the nine points is refused.
  resbuf* bad = zcutBuildList(RTDXF0, L"MTEXT", 10, std::vector<double>{1, 2, 0}.data(), 71, 12, 0);
  EXPECT_EQ(zcdbEntMake(bad), RTREJ);
  zcutRelRb(bad);
  zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

TEST(MTextAttributeDefinitions, EmbeddedTextBecomesAFreeMText) {
  ZcDbDatabase db;
  zcdbHostApplicationServices()->setWorkingDatabase(&db);
  ZcDbAttributeDefinition single, multi;
  ASSERT_EQ(single.setGroups({DxfText(1, L"value"), DxfText(2, L"TAG"), DxfInt(70, 3)}), Zcad::eOk);
  EXPECT_EQ(single.textString(), L"value");
  EXPECT_EQ(single.tag(), L"TAG");
  EXPECT_TRUE(single.isInvisible());
  EXPECT_TRUE(single.isConstant());
  EXPECT_FALSE(single.isMTextAttributeDefinition());
  EXPECT_EQ(single.getMTextAttributeDefinition(), nullptr);
  ASSERT_EQ(multi.setGroups({DxfPoint(10, 0, 0, 0), DxfReal(40, 9), DxfText(1, L"first"), DxfText(2, L"NOTE"),
                             DxfInt(70, 2), DxfText(7, L"Standard"), DxfText(101, L"Embedded Object"),
                             DxfPoint(10, 5, 6, 0), DxfReal(40, 0.5), DxfInt(71, 7), DxfText(1, L"first\\Psecond")}),
            Zcad::eOk);
  multi.setColorIndex(4);
  ASSERT_TRUE(multi.isMTextAttributeDefinition());
  std::unique_ptr<ZcDbMText> mtext(multi.getMTextAttributeDefinition());
  ASSERT_NE(mtext, nullptr);
  EXPECT_EQ(mtext->contents(), L"first\\Psecond");
  ExpectPoint(mtext->location(), 5, 6, "embedded location");
  EXPECT_EQ(mtext->textHeight(), 0.5);
  EXPECT_EQ(mtext->attachment(), ZcDbMText::kBottomLeft);
  EXPECT_EQ(mtext->colorIndex(), 4);
  EXPECT_TRUE(mtext->textStyle().isValid());
  EXPECT_TRUE(mtext->isNewObject());
  zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
}

TEST(Transactions, AbortPutsTheDrawingBackAndEndKeepsTheChanges) {
  ZcDbDatabase db;
  auto* line = new ZcDbLine({0, 0, 0}, {1, 0, 0});
  const ZcDbObjectId lineId = AppendToModelSpace(db, line);
  ZcDbTransactionManager* manager = db.transactionManager();
  EXPECT_EQ(manager->abortTransaction(), Zcad::eNotApplicable);
  EXPECT_EQ(manager->endTransaction(), Zcad::eNotApplicable);
  ASSERT_NE(manager->startTransaction(), nullptr);
  ASSERT_EQ(zcdbOpenObject(line, lineId, ZcDb::kForWrite), Zcad::eOk);
  line->setEndPoint({5, 5, 0});
  line->close();
  auto* mtext = new ZcDbMText;
  const ZcDbObjectId mtextId = AppendToModelSpace(db, mtext);
  // A nested transaction that is ended keeps its changes inside the outer one.
  ASSERT_NE(manager->startTransaction(), nullptr);
  ASSERT_EQ(zcdbOpenObject(line, lineId, ZcDb::kForWrite), Zcad::eOk);
  line->setColorIndex(2);
  line->close();
  EXPECT_EQ(manager->numActiveTransactions(), 2);
  EXPECT_EQ(manager->endTransaction(), Zcad::eOk);
  ASSERT_EQ(manager->abortTransaction(), Zcad::eOk);
  EXPECT_EQ(manager->numActiveTransactions(), 0);
  ASSERT_EQ(zcdbOpenObject(line, lineId, ZcDb::kForRead), Zcad::eOk);
  EXPECT_EQ(line->endPoint(), ZcGePoint3d(1, 0, 0));
  EXPECT_EQ(line->colorIndex(), 256);
  line->close();
  EXPECT_TRUE(mtextId.isErased());
  // An erase inside an aborted transaction is undone; one inside an ended one stays.
  manager->startTransaction();
  ASSERT_EQ(zcdbOpenObject(line, lineId, ZcDb::kForWrite), Zcad::eOk);
  line->erase();
  line->close();
  manager->abortTransaction();
  EXPECT_FALSE(lineId.isErased());
  manager->startTransaction();
  ASSERT_EQ(zcdbOpenObject(line, lineId, ZcDb::kForWrite), Zcad::eOk);
  line->erase();
  line->close();
  EXPECT_EQ(manager->endTransaction(), Zcad::eOk);
  EXPECT_TRUE(lineId.isErased());
}

}  // namespace

}  // namespace host_database_mtext_test
