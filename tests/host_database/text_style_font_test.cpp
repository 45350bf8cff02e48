// The TrueType face of a text style in DXF files: read from the style's extended data as ezdxf
// writes it (face name and flags word) or from a TrueType font file name, and written back so
// that a second reading finds the same face.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/host/database/database.h"
#include "platform/host/database/drawing_file.h"
#include "platform/host/database/symbol_tables.h"

namespace {

struct Face {
  std::wstring typeface;
  bool bold = false, italic = false;
  int charset = -1, pitchAndFamily = -1;
};

Face StyleFace(ZcDbDatabase& db, const wchar_t* name) {
  Face face;
  ZcDbTextStyleTable* table = nullptr;
  EXPECT_EQ(db.getTextStyleTable(table, ZcDb::kForRead), Zcad::eOk);
  ZcDbTextStyleTableRecord* record = nullptr;
  EXPECT_EQ(table->getAt(name, record, ZcDb::kForRead), Zcad::eOk);
  table->close();
  if (!record) return face;
  EXPECT_EQ(record->font(face.typeface, face.bold, face.italic, face.charset, face.pitchAndFamily), Zcad::eOk);
  record->close();
  return face;
}

std::unique_ptr<ZcDbDatabase> Open(const std::string& path) {
  std::string error;
  std::unique_ptr<ZcDbDatabase> db = OpenDrawingFile(path, error);
  EXPECT_TRUE(db) << error;
  return db;
}

TEST(TextStyleFaces, ReadFromExtendedDataOrTheFontFileAndWrittenBack) {
  std::unique_ptr<ZcDbDatabase> db = Open(std::string(JOV_TEST_DATA_DIR) + "/dxf_fixtures/text_entities.dxf");
  ASSERT_TRUE(db);
  // ezdxf wrote "DejaVu Sans" bold with its default flags 34 (variable pitch, Swiss family).
  Face face = StyleFace(*db, L"FACE");
  EXPECT_EQ(face.typeface, L"DejaVu Sans");
  EXPECT_TRUE(face.bold);
  EXPECT_FALSE(face.italic);
  EXPECT_EQ(face.charset, 0);
  EXPECT_EQ(face.pitchAndFamily, 34);
  face = StyleFace(*db, L"TTFONLY");
  EXPECT_EQ(face.typeface, L"LiberationSerif-Regular");
  EXPECT_EQ(face.charset, 1);
  EXPECT_TRUE(StyleFace(*db, L"SIMPLEX").typeface.empty());

  // Written and read again: the same faces, also an italic one set in code.
  ZcDbTextStyleTable* table = nullptr;
  ASSERT_EQ(db->getTextStyleTable(table, ZcDb::kForRead), Zcad::eOk);
  ZcDbTextStyleTableRecord* record = nullptr;
  ASSERT_EQ(table->getAt(L"TTFONLY", record, ZcDb::kForWrite), Zcad::eOk);
  table->close();
  ASSERT_EQ(record->setFont(L"Liberation Serif", false, true, 2, 18), Zcad::eOk);
  record->close();
  std::string pattern = (std::filesystem::temp_directory_path() / "jovstyle-XXXXXX").string();
  ASSERT_TRUE(mkdtemp(pattern.data()));
  const std::string path = pattern + "/styles.dxf";
  std::string error;
  ASSERT_TRUE(SaveDrawingFile(*db, path, error)) << error;
  std::unique_ptr<ZcDbDatabase> again = Open(path);
  std::filesystem::remove_all(pattern);
  ASSERT_TRUE(again);
  face = StyleFace(*again, L"FACE");
  EXPECT_EQ(face.typeface, L"DejaVu Sans");
  EXPECT_TRUE(face.bold);
  EXPECT_EQ(face.pitchAndFamily, 34);
  face = StyleFace(*again, L"TTFONLY");
  EXPECT_EQ(face.typeface, L"Liberation Serif");
  EXPECT_TRUE(face.italic);
  EXPECT_FALSE(face.bold);
  EXPECT_EQ(face.charset, 2);
  EXPECT_EQ(face.pitchAndFamily, 18);
  EXPECT_TRUE(StyleFace(*again, L"SIMPLEX").typeface.empty());
}

}  // namespace
