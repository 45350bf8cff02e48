// The TrueType face of a text style in DXF files: read from the style's extended data as ezdxf
// writes it (face name and flags word) or from a TrueType font file name, and written back so
// that a second reading finds the same face. Drawings in the system's own JSON form keep it too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/host/database/database.h"
#include "platform/host/database/drawing_file.h"
#include "platform/host/database/symbol_tables.h"

namespace host_database_text_style_font_test {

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

// The fixture's style "TTFONLY" given an italic face in code.
void SetItalicFace(ZcDbDatabase& db) {
  ZcDbTextStyleTable* table = nullptr;
  ASSERT_EQ(db.getTextStyleTable(table, ZcDb::kForRead), Zcad::eOk);
  ZcDbTextStyleTableRecord* record = nullptr;
  ASSERT_EQ(table->getAt(L"TTFONLY", record, ZcDb::kForWrite), Zcad::eOk);
  table->close();
  ASSERT_EQ(record->setFont(L"Liberation Serif", false, true, 2, 18), Zcad::eOk);
  record->close();
}

// The fixture's faces after SetItalicFace, as a written drawing must give them back.
void ExpectWrittenFaces(ZcDbDatabase& db) {
  Face face = StyleFace(db, L"FACE");
  EXPECT_EQ(face.typeface, L"DejaVu Sans");
  EXPECT_TRUE(face.bold);
  EXPECT_FALSE(face.italic);
  EXPECT_EQ(face.charset, 0);
  EXPECT_EQ(face.pitchAndFamily, 34);
  face = StyleFace(db, L"TTFONLY");
  EXPECT_EQ(face.typeface, L"Liberation Serif");
  EXPECT_TRUE(face.italic);
  EXPECT_FALSE(face.bold);
  EXPECT_EQ(face.charset, 2);
  EXPECT_EQ(face.pitchAndFamily, 18);
  EXPECT_TRUE(StyleFace(db, L"SIMPLEX").typeface.empty());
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
  SetItalicFace(*db);
  std::string pattern = (std::filesystem::temp_directory_path() / "jovstyle-XXXXXX").string();
  ASSERT_TRUE(mkdtemp(pattern.data()));
  const std::string path = pattern + "/styles.dxf";
  std::string error;
  ASSERT_TRUE(SaveDrawingFile(*db, path, error)) << error;
  std::unique_ptr<ZcDbDatabase> again = Open(path);
  std::filesystem::remove_all(pattern);
  ASSERT_TRUE(again);
  ExpectWrittenFaces(*again);
}

TEST(TextStyleFaces, KeptByJsonDrawingsWhichStillReadWithoutThem) {
  std::unique_ptr<ZcDbDatabase> db = Open(std::string(JOV_TEST_DATA_DIR) + "/dxf_fixtures/text_entities.dxf");
  ASSERT_TRUE(db);
  SetItalicFace(*db);
  const std::string text = WriteJsonDrawing(*db);
  std::string error;
  std::unique_ptr<ZcDbDatabase> again = ReadJsonDrawing(text, "styles.json", error);
  ASSERT_TRUE(again) << error;
  ExpectWrittenFaces(*again);
  EXPECT_EQ(WriteJsonDrawing(*again), text);

  // Written before faces were kept: read, with no face.
  nlohmann::json doc = nlohmann::json::parse(text), older = doc;
  std::size_t styleAt = 0, layerAt = 0;
  for (std::size_t i = 0; i < older["objects"].size(); ++i) {
    nlohmann::json& entry = older["objects"][i];
    if (entry.contains("font")) styleAt = i;
    if (entry["kind"] == "LAYER") layerAt = i;
    entry.erase("font");
  }
  ASSERT_NE(styleAt, 0u);
  std::unique_ptr<ZcDbDatabase> old = ReadJsonDrawing(older.dump(), "older.json", error);
  ASSERT_TRUE(old) << error;
  EXPECT_TRUE(StyleFace(*old, L"FACE").typeface.empty());
  EXPECT_EQ(StyleFace(*old, L"FACE").charset, 1);

  // A face of the wrong shape, or on an object that is no text style, is refused by name.
  const std::string style = "objects[" + std::to_string(styleAt) + "]";
  struct Case {
    nlohmann::json font;
    std::size_t at;
    std::string message;
  };
  const Case cases[] = {
      {"Arial", styleAt, style + ".font is not an object"},
      {{{"typeface", "Arial"}, {"bold", 1}, {"italic", false}, {"charset", 0}, {"pitchAndFamily", 34}}, styleAt,
       style + ".font.bold is not true or false"},
      {{{"typeface", "Arial"}, {"bold", true}, {"italic", false}, {"pitchAndFamily", 34}}, styleAt,
       style + ".font has no \"charset\""},
      {{{"typeface", "Arial"}, {"bold", true}, {"italic", false}, {"charset", 1ll << 40}, {"pitchAndFamily", 34}},
       styleAt, style + ".font.charset does not fit 32 bits"},
      {doc["objects"][styleAt]["font"], layerAt,
       "objects[" + std::to_string(layerAt) + "] has a font but is not a text style"},
  };
  for (const Case& c : cases) {
    nlohmann::json bad = doc;
    bad["objects"][c.at]["font"] = c.font;
    error.clear();
    EXPECT_FALSE(ReadJsonDrawing(bad.dump(), "bad.json", error)) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace

}  // namespace host_database_text_style_font_test
