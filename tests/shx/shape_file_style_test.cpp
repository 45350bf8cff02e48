// Text styles that name shape files keep that mark through the drawing stand-in's DXF and JSON
// forms, and ezdxf reads it from our DXF as the style's flag 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/host/database/database.h"
#include "platform/host/database/drawing_file.h"
#include "platform/host/database/symbol_tables.h"
#include "tests/support/temp_file.h"

namespace shx_shape_file_style_test {

namespace {

void AddStyle(ZcDbDatabase& db, const wchar_t* name, const wchar_t* file, bool shapes) {
  ZcDbTextStyleTable* table = nullptr;
  ASSERT_EQ(db.getTextStyleTable(table, ZcDb::kForWrite), Zcad::eOk);
  auto* record = new ZcDbTextStyleTableRecord();
  record->setName(name);
  record->setFileName(file);
  record->setIsShapeFile(shapes);
  ASSERT_EQ(table->add(record), Zcad::eOk);
  record->close();
  table->close();
}

bool IsShapeFile(ZcDbDatabase& db, const wchar_t* name) {
  ZcDbTextStyleTable* table = nullptr;
  EXPECT_EQ(db.getTextStyleTable(table, ZcDb::kForRead), Zcad::eOk);
  ZcDbTextStyleTableRecord* record = nullptr;
  const bool found = table->getAt(name, record, ZcDb::kForRead) == Zcad::eOk;
  table->close();
  EXPECT_TRUE(found) << "style missing";
  if (!found) return false;
  const bool shapes = record->isShapeFile();
  record->close();
  return shapes;
}

TEST(ShapeFileStyleTest, TheMarkSurvivesBothDrawingForms) {
  ZcDbDatabase db;
  AddStyle(db, L"SYMBOLS", L"shapes.shx", true);
  AddStyle(db, L"LETTERS", L"simplex.shx", false);

  std::string error;
  const std::unique_ptr<ZcDbDatabase> json = ReadJsonDrawing(WriteJsonDrawing(db), "styles.json", error);
  ASSERT_TRUE(json) << error;
  EXPECT_TRUE(IsShapeFile(*json, L"SYMBOLS"));
  EXPECT_FALSE(IsShapeFile(*json, L"LETTERS"));

  const TempFile dxf(".dxf");
  ASSERT_TRUE(WriteDxfDrawing(db, dxf.path(), error)) << error;
  std::ifstream in(dxf.path());
  const std::unique_ptr<ZcDbDatabase> read = ReadDxfDrawing(in, dxf.path(), error);
  ASSERT_TRUE(read) << error;
  EXPECT_TRUE(IsShapeFile(*read, L"SYMBOLS"));
  EXPECT_FALSE(IsShapeFile(*read, L"LETTERS"));

  if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0) GTEST_SKIP() << "python3-ezdxf is not installed";
  const std::string script = "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
                             "print(d.styles.get('SYMBOLS').dxf.flags & 1, d.styles.get('LETTERS').dxf.flags & 1)\" " +
                             dxf.path();
  std::FILE* pipe = popen(script.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[64] = {};
  const bool gotLine = std::fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  ASSERT_TRUE(gotLine);
  EXPECT_EQ(std::string(line), "1 0\n");
}

}  // namespace

}  // namespace shx_shape_file_style_test
