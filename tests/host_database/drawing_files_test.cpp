// Drawing files: the JSON form reloads exactly; DXF travels to and from ezdxf; bad files end in
// an error naming the file, and the drawing open before is untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/host/database/database.h"
#include "platform/host/database/dictionary.h"
#include "platform/host/database/drawing_file.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/raster_image.h"
#include "platform/host/database/sortents_table.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/database/utf8_text.h"
#include "tests/host_database/sample_drawing.h"

namespace host_database_drawing_files_test {

namespace fs = std::filesystem;

namespace {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "jovdb-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (fs::path(path_) / name).string(); }

 private:
  std::string path_;
};

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const char* kPython = "/usr/bin/python3";

bool HaveEzdxf() {
  std::string command = std::string(kPython) + " -c 'import ezdxf' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

// Runs a Python script with ezdxf; its standard output.
std::string RunPython(const TempFolder& folder, const std::string& script) {
  std::string scriptPath = folder.file("script.py"), outputPath = folder.file("script.out");
  WriteText(scriptPath, script);
  std::string command = std::string(kPython) + " " + scriptPath + " > " + outputPath + " 2>&1";
  int status = std::system(command.c_str());
  std::string output = ReadText(outputPath);
  EXPECT_EQ(status, 0) << output;
  return output;
}

ZcDbObjectId OnlyImageDefinition(ZcDbDatabase* db) {
  ZcDbObjectId dictionaryId = ZcDbRasterImageDef::imageDictionary(db);
  if (dictionaryId.isNull()) return ZcDbObjectId();
  ZcDbDictionary* dictionary = nullptr;
  if (zcdbOpenObject(dictionary, dictionaryId, ZcDb::kForRead) != Zcad::eOk) return ZcDbObjectId();
  ZcDbObjectId id = dictionary->numEntries() == 1 ? dictionary->entries().front().second : ZcDbObjectId();
  dictionary->close();
  return id;
}

}  // namespace

// A JSON drawing names its image from its own folder, as a DXF drawing does: the two move
// together, and the drawing opens from any working folder.
TEST(DrawingFiles, JsonNamesItsImageFromItsFolder) {
  TempFolder folder;
  fs::create_directories(folder.file("sheets"));
  WriteText(folder.file("sheets/scan.tif"), "II*\0");
  std::unique_ptr<ZcDbDatabase> db = MakeSampleDrawing(folder.file("sheets/scan.tif"));
  {
    // As attached from the drawing's folder: the name given, and the file it found.
    ZcDbRasterImageDef* attached = nullptr;
    ASSERT_EQ(zcdbOpenObject(attached, OnlyImageDefinition(db.get()), ZcDb::kForWrite), Zcad::eOk);
    attached->setSourceFileName(L"scan.tif");
    attached->setActiveFileName(fs::path(folder.file("sheets/scan.tif")).wstring().c_str());
    attached->close();
  }
  std::string error;
  ASSERT_TRUE(SaveDrawingFile(*db, folder.file("sheets/drawing.json"), error)) << error;
  const std::string text = ReadText(folder.file("sheets/drawing.json"));
  EXPECT_NE(text.find("\"scan.tif\""), std::string::npos);
  EXPECT_EQ(text.find(folder.file("sheets")), std::string::npos);
  fs::rename(folder.file("sheets"), folder.file("moved"));
  std::unique_ptr<ZcDbDatabase> reopened = OpenDrawingFile(folder.file("moved/drawing.json"), error);
  ASSERT_NE(reopened, nullptr) << error;
  ZcDbRasterImageDef* definition = nullptr;
  ASSERT_EQ(zcdbOpenObject(definition, OnlyImageDefinition(reopened.get()), ZcDb::kForRead), Zcad::eOk);
  EXPECT_EQ(fs::path(definition->activeFileName()), fs::path(folder.file("moved/scan.tif")));
  definition->close();
}

// A file name that is not UTF-8 (a byte kept as U+DC80..U+DCFF) keeps its bytes through both
// forms; in JSON only those escapes are read back as bytes, text that merely looks like one stays.
TEST(DrawingFiles, ImageNamesKeepTheirBytesInBothForms) {
  struct Row {
    const char* form;
    std::wstring name;
  };
  const Row rows[] = {{"dxf", L"Gr\xDCE4n/scan.tif"},
                      {"json", L"Gr\xDCE4n/scan.tif"},
                      {"json", L"plan \\U+0041 \\U+DC7F.tif"}};
  for (const Row& row : rows) {
    TempFolder folder;
    std::unique_ptr<ZcDbDatabase> db = MakeSampleDrawing(folder.file("scan.tif"));
    ZcDbRasterImageDef* attached = nullptr;
    ASSERT_EQ(zcdbOpenObject(attached, OnlyImageDefinition(db.get()), ZcDb::kForWrite), Zcad::eOk);
    attached->setSourceFileName(row.name.c_str());
    attached->close();
    std::string error;
    const std::string path = folder.file(std::string("drawing.") + row.form);
    ASSERT_TRUE(SaveDrawingFile(*db, path, error)) << error;
    EXPECT_EQ(ReadText(path).find("\xEF\xBF\xBD"), std::string::npos) << row.form << ": U+FFFD written";
    std::unique_ptr<ZcDbDatabase> reopened = OpenDrawingFile(path, error);
    ASSERT_NE(reopened, nullptr) << error;
    ZcDbRasterImageDef* definition = nullptr;
    ASSERT_EQ(zcdbOpenObject(definition, OnlyImageDefinition(reopened.get()), ZcDb::kForRead), Zcad::eOk);
    // DXF names the file from the drawing's folder; the name's own part is what must be kept.
    const std::wstring read = definition->sourceFileName();
    EXPECT_TRUE(read.ends_with(row.name)) << row.form << ": " << WideToPathBytes(read);
    definition->close();
  }
}

TEST(DrawingFiles, JsonReloadsEveryObjectExactly) {
  TempFolder folder;
  WriteText(folder.file("scan.tif"), "II*\0");
  std::unique_ptr<ZcDbDatabase> db = MakeSampleDrawing(folder.file("scan.tif"));
  std::string error, path = folder.file("drawing.json");
  ASSERT_TRUE(SaveDrawingFile(*db, path, error)) << error;
  // Saved through a private temporary file, the drawing still has ordinary permissions.
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0666 & ~mask));
  std::unique_ptr<ZcDbDatabase> reloaded = OpenDrawingFile(path, error);
  ASSERT_TRUE(reloaded) << error;
  // Writing the reloaded drawing gives the same text: every object, group, owner, reactor,
  // extended data and the draw order came back.
  std::string again = WriteJsonDrawing(*reloaded), original = WriteJsonDrawing(*db);
  EXPECT_EQ(again, original);

  ZcDbObjectId definition = OnlyImageDefinition(reloaded.get());
  ZcDbRasterImageDef* def = nullptr;
  ASSERT_EQ(zcdbOpenObject(def, definition, ZcDb::kForRead), Zcad::eOk);
  bool locked = false;
  EXPECT_EQ(def->entityCount(&locked), 1);
  EXPECT_TRUE(locked);
  EXPECT_EQ(def->resolutionMMPerPixel(), ZcGeVector2d(0.127, 0.127));
  def->close();

  ZcDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(zcdbOpenObject(model, reloaded->modelSpaceId(), ZcDb::kForRead), Zcad::eOk);
  ZcDbSortentsTable* order = nullptr;
  ASSERT_EQ(model->getSortentsTable(order, ZcDb::kForRead), Zcad::eOk);
  ZcDbObjectIdArray drawn;
  order->getFullDrawOrder(drawn);
  order->close();
  model->close();
  ZcDbEntity* first = nullptr;
  ASSERT_EQ(zcdbOpenObject(first, drawn.front(), ZcDb::kForRead), Zcad::eOk);
  EXPECT_STREQ(first->dxfName(), L"IMAGE");
  first->close();
}

TEST(DrawingFiles, DxfOpensInEzdxfWithTheSameContents) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  TempFolder folder;
  WriteText(folder.file("scan.tif"), "II*\0");
  std::unique_ptr<ZcDbDatabase> db = MakeSampleDrawing(folder.file("scan.tif"));
  std::string error, path = folder.file("drawing.dxf");
  ASSERT_TRUE(SaveDrawingFile(*db, path, error)) << error;
  std::string output = RunPython(folder, R"(
import ezdxf, collections
doc = ezdxf.readfile(r')" + path + R"(')
msp = doc.modelspace()
kinds = collections.Counter(e.dxftype() for e in msp)
print(sorted(kinds.items()))
print(sorted(layer.dxf.name for layer in doc.layers))
print([d.dxf.filename for d in doc.objects.query('IMAGEDEF')])
image = msp.query('IMAGE')[0]
print(image.dxf.layer, image.dxf.image_size, image.image_def.dxf.filename)
print([e.dxf.name for e in msp.query('INSERT')], [e.dxftype() for e in doc.blocks.get('MARK')])
print([e.dxf.text for e in msp.query('TEXT')], msp.query('LINE')[0].dxf.end)
definition = doc.rootdict['ACAD_IMAGE_DICT']['scan']
print('definition', definition.dxf.filename, round(definition.dxf.pixel_size[0], 12), definition.dxf.resolution_units)
)");
  EXPECT_NE(output.find("[('ARC', 1), ('CIRCLE', 1), ('IMAGE', 1), ('INSERT', 1), ('LINE', 1), "
                        "('LWPOLYLINE', 2), ('SOLID', 1), ('SPLINE', 2), ('TEXT', 1)]"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("'Images', 'Lines'"), std::string::npos) << output;
  // The image beside the drawing is named from the drawing's folder.
  EXPECT_NE(output.find("['scan.tif']"), std::string::npos) << output;
  EXPECT_NE(output.find("Images (64.0, 32.0, 0.0)"), std::string::npos) << output;
  EXPECT_NE(output.find("['MARK'] ['CIRCLE']"), std::string::npos) << output;
  // Kept under its key in the image dictionary, with its pixel size in inches.
  EXPECT_NE(output.find("definition scan.tif 0.005 5"), std::string::npos) << output;
  // Characters outside ASCII travel as the \\U+ escapes of this DXF version.
  EXPECT_NE(output.find(R"(['Gr\\U+00FC\\U+00DFe 42'] (100.0, 3.25)"), std::string::npos) << output;
}

TEST(DrawingFiles, DxfFromEzdxfImportsWithItsImageDefinition) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  TempFolder folder;
  WriteText(folder.file("plan.png"), "\x89PNG");
  std::string path = folder.file("from-ezdxf.dxf");
  RunPython(folder, R"(
import ezdxf
doc = ezdxf.new('R2010')
doc.layers.add('Walls', color=3)
block = doc.blocks.new('DOOR')
block.add_line((0, 0), (1, 0))
msp = doc.modelspace()
msp.add_line((0, 0), (10, 5), dxfattribs={'layer': 'Walls'})
msp.add_arc((1, 1), 2, 0, 90)
msp.add_lwpolyline([(0, 0), (3, 0), (3, 3)], close=True)
msp.add_polyline2d([(0, 0), (2, 2)])
msp.add_text('Hello', dxfattribs={'height': 2.5, 'insert': (4, 4)})
msp.add_blockref('DOOR', (7, 7))
doc.layout('Layout1').add_circle((1, 1), 0.5)
definition = doc.add_image_def(filename='plan.png', size_in_pixel=(640, 480))
msp.add_image(definition, insert=(0, 0), size_in_units=(6.4, 4.8))
doc.saveas(r')" + path + R"(')
)");
  std::string error;
  std::unique_ptr<ZcDbDatabase> db = OpenDrawingFile(path, error);
  ASSERT_TRUE(db) << error;
  ZcDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(zcdbOpenObject(model, db->modelSpaceId(), ZcDb::kForRead), Zcad::eOk);
  std::wstring kinds;
  ZcDbObjectId imageId;
  for (ZcDbObjectId id : model->entityIds()) {
    kinds += id.stub()->object->dxfName() + std::wstring(L" ");
    if (dynamic_cast<ZcDbRasterImage*>(id.stub()->object.get())) imageId = id;
  }
  model->close();
  EXPECT_EQ(kinds, L"LINE ARC LWPOLYLINE POLYLINE TEXT INSERT IMAGE ");
  ZcDbBlockTableRecord* paper = nullptr;
  ASSERT_EQ(zcdbOpenObject(paper, db->paperSpaceId(), ZcDb::kForRead), Zcad::eOk);
  ASSERT_EQ(paper->entityIds().size(), 1u);
  EXPECT_STREQ(paper->entityIds()[0].stub()->object->dxfName(), L"CIRCLE");
  paper->close();

  ZcDbRasterImage* image = nullptr;
  ASSERT_EQ(zcdbOpenObject(image, imageId, ZcDb::kForRead), Zcad::eOk);
  ZcGePoint3d origin;
  ZcGeVector3d u, v;
  image->getOrientation(origin, u, v);
  EXPECT_NEAR(u.x, 6.4, 1e-9);
  EXPECT_NEAR(v.y, 4.8, 1e-9);
  ZcDbObjectId definitionId = image->imageDefId();
  image->close();
  EXPECT_EQ(definitionId, OnlyImageDefinition(db.get()));
  ZcDbRasterImageDef* definition = nullptr;
  ASSERT_EQ(zcdbOpenObject(definition, definitionId, ZcDb::kForRead), Zcad::eOk);
  EXPECT_STREQ(definition->sourceFileName(), L"plan.png");
  EXPECT_EQ(fs::path(definition->activeFileName()), fs::path(folder.file("plan.png")));
  EXPECT_EQ(definition->size(), ZcGeVector2d(640, 480));
  EXPECT_EQ(definition->entityCount(), 1);
  definition->close();
  ZcDbLayerTableRecord* walls = nullptr;
  ZcDbLayerTable* layers = nullptr;
  db->getLayerTable(layers, ZcDb::kForRead);
  ASSERT_EQ(layers->getAt(L"Walls", walls, ZcDb::kForRead), Zcad::eOk);
  EXPECT_EQ(walls->color().colorIndex(), 3);
  walls->close();
  layers->close();
}

// An object of a class the drawing files do not know, as the plug-in registers its own.
class VersionWatcher : public ZcDbObject {
 public:
  explicit VersionWatcher(int* seen) : seen_(seen) {}
  const ZCHAR* dxfName() const override { return L"VERSIONWATCHER"; }
  Zcad::ErrorStatus dwgOutFields(ZcDbDwgFiler* filer) const override {
    *seen_ = filer->dwgVersion();
    return Zcad::eOk;
  }

 private:
  int* seen_;
};

TEST(DrawingFiles, ObjectsOfOtherClassesLearnTheVersionAndAreLeftOut) {
  TempFolder folder;
  ZcDbDatabase db;
  int seen = 0;
  ZcDbDictionary* named = nullptr;
  ASSERT_EQ(db.getNamedObjectsDictionary(named, ZcDb::kForWrite), Zcad::eOk);
  auto* watcher = new VersionWatcher(&seen);
  ZcDbObjectId id;
  ASSERT_EQ(named->setAt(L"SAVER", watcher, id), Zcad::eOk);
  watcher->close();
  named->close();
  std::string error;
  for (const char* name : {"watched.json", "watched.dxf"}) {
    seen = 0;
    ASSERT_TRUE(SaveDrawingFile(db, folder.file(name), error)) << error;
    EXPECT_EQ(seen, ZcDb::kCurrentDrawingVersion) << name;
  }
  std::unique_ptr<ZcDbDatabase> reloaded = OpenDrawingFile(folder.file("watched.json"), error);
  ASSERT_TRUE(reloaded) << error;
  ASSERT_EQ(reloaded->getNamedObjectsDictionary(named, ZcDb::kForRead), Zcad::eOk);
  EXPECT_FALSE(named->has(L"SAVER"));
  named->close();
}

// The kinds of model space's entities, in order.
std::wstring ModelSpaceKinds(ZcDbDatabase& db) {
  ZcDbBlockTableRecord* model = nullptr;
  if (zcdbOpenObject(model, db.modelSpaceId(), ZcDb::kForRead) != Zcad::eOk) return L"";
  std::wstring kinds;
  for (ZcDbObjectId id : model->entityIds()) kinds += id.stub()->object->dxfName() + std::wstring(L" ");
  model->close();
  return kinds;
}

TEST(DrawingFiles, FixtureFromEzdxfTravelsThroughBothForms) {
  std::string error, fixture = std::string(JOV_TEST_DATA_DIR) + "/drawings/ezdxf-plan.dxf";
  std::unique_ptr<ZcDbDatabase> db = OpenDrawingFile(fixture, error);
  ASSERT_TRUE(db) << error;
  EXPECT_EQ(ModelSpaceKinds(*db), L"LINE CIRCLE LWPOLYLINE TEXT INSERT IMAGE ");
  ZcDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(zcdbOpenObject(model, db->modelSpaceId(), ZcDb::kForRead), Zcad::eOk);
  ZcDbObjectIdArray ids = model->entityIds();
  model->close();
  ZcDbText* text = nullptr;
  ASSERT_EQ(zcdbOpenObject(text, ids[3], ZcDb::kForRead), Zcad::eOk);
  EXPECT_NEAR(text->rotation(), 1.5707963267948966, 1e-12);
  EXPECT_STREQ(text->textStringConst(), L"Plan");
  text->close();
  ZcDbBlockReference* door = nullptr;
  ASSERT_EQ(zcdbOpenObject(door, ids[4], ZcDb::kForRead), Zcad::eOk);
  EXPECT_NEAR(door->rotation(), 0.7853981633974483, 1e-12);
  auto* block = dynamic_cast<ZcDbBlockTableRecord*>(door->blockTableRecord().stub()->object.get());
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->name(), L"DOOR");
  ASSERT_EQ(block->entityIds().size(), 1u);
  EXPECT_STREQ(block->entityIds()[0].stub()->object->dxfName(), L"ARC");
  door->close();

  TempFolder folder;
  WriteText(folder.file("plan.png"), ReadText(std::string(JOV_TEST_DATA_DIR) + "/drawings/plan.png"));
  ASSERT_TRUE(SaveDrawingFile(*db, folder.file("plan.json"), error)) << error;
  std::unique_ptr<ZcDbDatabase> fromJson = OpenDrawingFile(folder.file("plan.json"), error);
  ASSERT_TRUE(fromJson) << error;
  EXPECT_EQ(WriteJsonDrawing(*fromJson), WriteJsonDrawing(*db));
  ASSERT_TRUE(SaveDrawingFile(*db, folder.file("plan.dxf"), error)) << error;
  std::unique_ptr<ZcDbDatabase> fromDxf = OpenDrawingFile(folder.file("plan.dxf"), error);
  ASSERT_TRUE(fromDxf) << error;
  EXPECT_EQ(ModelSpaceKinds(*fromDxf), ModelSpaceKinds(*db));
  ZcDbRasterImageDef* definition = nullptr;
  ASSERT_EQ(zcdbOpenObject(definition, OnlyImageDefinition(fromDxf.get()), ZcDb::kForRead), Zcad::eOk);
  EXPECT_EQ(definition->size(), ZcGeVector2d(8, 6));
  EXPECT_EQ(definition->entityCount(), 1);
  definition->close();
}

// The light polylines of a drawing in model space, in order.
std::vector<ZcDbPolyline*> OpenLightPolylines(ZcDbDatabase& db) {
  std::vector<ZcDbPolyline*> polylines;
  ZcDbBlockTableRecord* model = nullptr;
  if (zcdbOpenObject(model, db.modelSpaceId(), ZcDb::kForRead) != Zcad::eOk) return polylines;
  for (ZcDbObjectId id : model->entityIds()) {
    ZcDbPolyline* polyline = nullptr;
    if (zcdbOpenObject(polyline, id, ZcDb::kForRead) == Zcad::eOk) polylines.push_back(polyline);
  }
  model->close();
  return polylines;
}

// Widths are read past by the DXF library: constant and per-vertex widths written by ezdxf come in
// and go out again.
TEST(DrawingFiles, PolylineWidthsTravelThroughDxf) {
  std::string error, fixture = std::string(JOV_TEST_DATA_DIR) + "/dxf_fixtures/walk_wide.dxf";
  std::unique_ptr<ZcDbDatabase> db = OpenDrawingFile(fixture, error);
  ASSERT_TRUE(db) << error;
  TempFolder folder;
  ASSERT_TRUE(SaveDrawingFile(*db, folder.file("wide.dxf"), error)) << error;
  std::unique_ptr<ZcDbDatabase> again = OpenDrawingFile(folder.file("wide.dxf"), error);
  ASSERT_TRUE(again) << error;
  for (ZcDbDatabase* drawing : {db.get(), again.get()}) {
    std::vector<ZcDbPolyline*> polylines = OpenLightPolylines(*drawing);
    ASSERT_EQ(polylines.size(), 4u);
    EXPECT_DOUBLE_EQ(polylines[0]->constantWidth(), 0.08);
    const std::vector<ZcDbPolylineVertex>& taper = polylines[1]->vertices();
    ASSERT_EQ(taper.size(), 3u);
    EXPECT_DOUBLE_EQ(taper[0].startWidth, 0.02);
    EXPECT_DOUBLE_EQ(taper[0].endWidth, 0.2);
    EXPECT_DOUBLE_EQ(taper[1].startWidth, 0.2);
    EXPECT_DOUBLE_EQ(taper[1].endWidth, 0.0);
    EXPECT_DOUBLE_EQ(polylines[2]->constantWidth(), 0.06);
    EXPECT_DOUBLE_EQ(polylines[2]->vertices()[1].bulge, -1.0);
    EXPECT_DOUBLE_EQ(polylines[3]->vertices()[0].startWidth, 0.1);
    for (ZcDbPolyline* polyline : polylines) polyline->close();
  }
}

namespace {
// A DXF file of one ENTITIES section holding the groups.
std::string Entities(const std::string& groups) {
  return "0\nSECTION\n2\nENTITIES\n" + groups + "0\nENDSEC\n0\nEOF\n";
}
}  // namespace

// Other programs pad number values with blanks: each number reads as it would without them,
// the image's size in pixels as every other number.
TEST(DrawingFiles, NumbersReadWithBlanksAroundThem) {
  TempFolder folder;
  WriteText(folder.file("scan.tif"), "II*\0");
  std::unique_ptr<ZcDbDatabase> current = MakeSampleDrawing(folder.file("scan.tif"));
  std::string error;
  ASSERT_TRUE(SaveDrawingFile(*current, folder.file("good.dxf"), error)) << error;
  const std::string dxf = ReadText(folder.file("good.dxf"));
  const std::size_t image = dxf.find("\nIMAGE\n");
  ASSERT_NE(image, std::string::npos);
  // The value of the IMAGE's group with the given code, padded as given.
  auto padded = [&](const char* code, const std::string& before, const std::string& after) {
    std::string text = dxf;
    const std::size_t value = text.find(code, image) + std::strlen(code);
    const std::size_t end = text.find('\n', value);
    text.replace(value, end - value, before + text.substr(value, end - value) + after);
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"width-trailing.dxf", padded("\n 13\n", "", " ")},
      {"width-tabs.dxf", padded("\n 13\n", "\t", " \t")},
      {"height-leading.dxf", padded("\n 23\n", "  ", "  ")},
      {"origin.dxf", padded("\n 10\n", "", " ")},
  };
  for (const Case& c : cases) {
    WriteText(folder.file(c.name), c.text);
    std::unique_ptr<ZcDbDatabase> db = OpenDrawingFile(folder.file(c.name), error);
    ASSERT_NE(db, nullptr) << c.name << ": " << error;
    ZcDbRasterImageDef* definition = nullptr;
    ASSERT_EQ(zcdbOpenObject(definition, OnlyImageDefinition(db.get()), ZcDb::kForRead), Zcad::eOk);
    EXPECT_EQ(definition->size().x, 64) << c.name;
    EXPECT_EQ(definition->size().y, 32) << c.name;
    definition->close();
  }
}

TEST(DrawingFiles, BadFilesNameTheFileAndLeaveTheOpenDrawing) {
  TempFolder folder;
  WriteText(folder.file("scan.tif"), "II*\0");
  std::unique_ptr<ZcDbDatabase> current = MakeSampleDrawing(folder.file("scan.tif"));
  zcdbHostApplicationServices()->setWorkingDatabase(current.get());
  std::string good = WriteJsonDrawing(*current);
  std::string dxf;
  {
    std::string error;
    ASSERT_TRUE(SaveDrawingFile(*current, folder.file("good.dxf"), error)) << error;
    dxf = ReadText(folder.file("good.dxf"));
  }
  std::string missingImage = dxf;
  // The image lies beside the drawing, which names it so.
  missingImage.replace(missingImage.find("\nscan.tif\n"), 10, "\ngone.tif\n");
  std::string brokenGroups = dxf;
  brokenGroups.replace(brokenGroups.find("\n 10\n"), 5, "\n1x0\n");
  // The drawing with the IMAGE's width in pixels (group 13) written as given.
  auto imageWidth = [&dxf](const std::string& width) {
    std::string text = dxf;
    const std::size_t group = text.find("\n 13\n", text.find("\nIMAGE\n"));
    const std::size_t value = group + 5;
    text.replace(value, text.find('\n', value) - value, width);
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
    const char* expected;
  } cases[] = {
      {"truncated.json", good.substr(0, good.size() / 2), "not a JSON drawing"},
      {"empty.json", "", "the file is empty"},
      {"shape.json", R"({"format": "jovrast drawing", "version": 1, "objects": {}})", "\"objects\" is not a list"},
      {"handle.json", R"({"format": "jovrast drawing", "version": 1, "objects": [{"handle": 1, "kind": "LINE", "groups": [[8, "0"], [10, [0,0,0]], [11, [1,1,0]]]}], "roots": {"blockTable": 7, "layerTable": 7, "linetypeTable": 7, "textStyleTable": 7, "namedObjects": 7}})",
       "names handle 7, which no object has"},
      {"broken.dxf", brokenGroups, "broken DXF group at line"},
      {"cut.dxf", dxf.substr(0, dxf.size() / 3), "cut short"},
      {"drawing.txt", good, "must end in .json or .dxf"},
      // A size in pixels is a real number, read whole: neither its first digits nor wrapped.
      {"zero.dxf", imageWidth("0.4"), "an IMAGE has no size in pixels"},
      {"exponent.dxf", imageWidth("1e9"), "an IMAGE is 1e9 x "},
      {"wide.dxf", imageWidth("99999999999"), "an IMAGE is 99999999999 x "},
      // The DXF library spins on a line longer than its buffer and makes room for declared
      // counts before it reads them: both are refused before it reads.
      {"long-text.dxf", Entities("0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n" + std::string(1024, 'x') + "\n"),
       "line 16 is 1024 characters long, more than the 1023 a DXF line may hold"},
      {"knots.dxf", Entities("0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n1000000000\n73\n4\n74\n0\n"),
       "the SPLINE declares 1000000000 items (group 72), more than the file's 11 groups hold"},
      {"vertices.dxf", Entities("0\nLWPOLYLINE\n8\n0\n90\n2000000000\n10\n0\n20\n0\n"),
       "the LWPOLYLINE declares 2000000000 items (group 90)"},
      // A dictionary among the block entities would be saved as an entity that reads back as a
      // dictionary: the saved drawing would not open again.
      {"dictionary.dxf", "0\nSECTION\n2\nBLOCKS\n0\nDICTIONARY\n0\nEOF", "a DICTIONARY, which is no entity"},
  };
  for (const Case& c : cases) {
    std::string path = folder.file(c.name), error;
    WriteText(path, c.text);
    EXPECT_EQ(OpenDrawingFile(path, error), nullptr) << c.name;
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  std::string error;
  // A drawing whose image file is missing opens: the image keeps its definition, not loaded,
  // which names the missing file, and a save keeps the reference.
  WriteText(folder.file("missing-image.dxf"), missingImage);
  std::unique_ptr<ZcDbDatabase> moved = OpenDrawingFile(folder.file("missing-image.dxf"), error);
  ASSERT_NE(moved, nullptr) << error;
  {
    ZcDbRasterImageDef* definition = nullptr;
    ASSERT_EQ(zcdbOpenObject(definition, OnlyImageDefinition(moved.get()), ZcDb::kForRead), Zcad::eOk);
    EXPECT_FALSE(definition->isLoaded());
    EXPECT_EQ(std::wstring(definition->sourceFileName()), L"gone.tif");
    EXPECT_EQ(fs::path(definition->activeFileName()), fs::path(folder.file("gone.tif")));
    EXPECT_EQ(definition->entityCount(nullptr), 1);
    definition->close();
    ASSERT_TRUE(SaveDrawingFile(*moved, folder.file("moved-again.dxf"), error)) << error;
    EXPECT_NE(ReadText(folder.file("moved-again.dxf")).find("\ngone.tif\n"), std::string::npos);
  }
  // The longest line the library reads is read, and the drawing it makes saves and opens again.
  WriteText(folder.file("longest.dxf"),
            Entities("0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n" + std::string(1023, 'x') + "\n"));
  std::unique_ptr<ZcDbDatabase> longest = OpenDrawingFile(folder.file("longest.dxf"), error);
  ASSERT_NE(longest, nullptr) << error;
  ASSERT_TRUE(SaveDrawingFile(*longest, folder.file("longest.json"), error)) << error;
  EXPECT_NE(OpenDrawingFile(folder.file("longest.json"), error), nullptr) << error;
  EXPECT_EQ(OpenDrawingFile(folder.file("absent.json"), error), nullptr);
  EXPECT_NE(error.find("absent.json: cannot open the file"), std::string::npos) << error;
  EXPECT_FALSE(SaveDrawingFile(*current, folder.file("no-such-folder/drawing.json"), error));
  EXPECT_NE(error.find("no-such-folder/drawing.json: cannot write a file in its folder"), std::string::npos)
      << error;
  EXPECT_EQ(zcdbHostApplicationServices()->workingDatabase(), current.get());
  EXPECT_EQ(WriteJsonDrawing(*current), good);
  current.reset();
}

// Only regular files of a bounded size are read as drawings: a device named like a drawing (an
// endless one such as /dev/zero would take all memory; /dev/null shows the refusal without that
// risk) or a file above the bound (a sparse one here: it takes no disk) is refused unread.
TEST(DrawingFiles, DevicesAndOversizedFilesAreRefusedUnread) {
  TempFolder folder;
  fs::create_symlink("/dev/null", folder.file("device.dxf"));
  {
    std::ofstream(folder.file("huge.dxf"));
    fs::resize_file(folder.file("huge.dxf"), (std::uintmax_t(256) << 20) + 1);
  }
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"device.dxf", "not a regular file"},
      {"huge.dxf", "the file is larger than the 256 MiB a drawing may have"},
  };
  for (const Case& c : cases) {
    std::string path = folder.file(c.name), error;
    EXPECT_EQ(OpenDrawingFile(path, error), nullptr) << c.name;
    EXPECT_EQ(error, path + ": " + c.expected);
  }
}

// What the system saves it can open again: the JSON form is written compact, and a drawing
// whose file would pass the readers' bound is not saved (a small bound stands in for the
// default's 256 MiB here), its old file kept.
TEST(DrawingFiles, SavesStayWithinWhatTheReaderAccepts) {
  TempFolder folder;
  auto db = std::make_unique<ZcDbDatabase>();
  for (int i = 0; i < 2000; ++i)
    sample_drawing::Append(*db, db->modelSpaceId(), new ZcDbLine(ZcGePoint3d(i, 0, 0), ZcGePoint3d(i, 1, 0)), L"0");
  std::string error;
  for (const char* name : {"lines.json", "lines.dxf"}) {
    const std::string path = folder.file(name);
    ASSERT_TRUE(SaveDrawingFile(*db, path, error)) << error;
    const std::string saved = ReadText(path);
    if (fs::path(path).extension() == ".json") {
      EXPECT_EQ(saved.find('\n'), saved.size() - 1) << "the JSON form is not compact";
    }
    EXPECT_NE(OpenDrawingFile(path, error, saved.size()), nullptr) << error;
    EXPECT_EQ(OpenDrawingFile(path, error, saved.size() - 1), nullptr);

    sample_drawing::Append(*db, db->modelSpaceId(), new ZcDbLine(ZcGePoint3d(0, 5, 0), ZcGePoint3d(9, 5, 0)), L"0");
    EXPECT_FALSE(SaveDrawingFile(*db, path, error, saved.size()));
    EXPECT_NE(error.find(path + ": the drawing was not saved: it takes "), std::string::npos) << error;
    EXPECT_NE(error.find("more than the " + std::to_string(saved.size()) + " bytes a drawing file may have"),
              std::string::npos)
        << error;
    EXPECT_EQ(ReadText(path), saved) << name << " was replaced";
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.file("")), fs::directory_iterator()), 2)
      << "a temporary file was left";
}

// A text no DXF line can hold is refused by the DXF save, which leaves the file as it was; one
// that fits reopens as it was saved, and the JSON form takes either. Texts of plain characters
// (a byte each in DXF) and of bytes that are not UTF-8 (seven each) around the line's limit.
TEST(DrawingFiles, TextsSavedAreTextsReadBack) {
  TempFolder folder;
  const std::string dxf = folder.file("texts.dxf"), json = folder.file("texts.json");
  WriteText(dxf, "the old file");
  constexpr std::size_t kLimit = 1023, kEscape = 7;
  const wchar_t kForeignByte = 0xDCE9;  // the byte 0xE9 of a text that is not UTF-8
  for (const auto& [unit, bytes] : {std::pair{L'x', std::size_t(1)}, std::pair{kForeignByte, kEscape}}) {
    for (std::size_t length : {kLimit / bytes - 1, kLimit / bytes, kLimit / bytes + 1, std::size_t(1500)}) {
      const std::wstring text(length, unit);
      auto db = std::make_unique<ZcDbDatabase>();
      auto* entity = new ZcDbText;
      ASSERT_EQ(entity->setTextString(text.c_str()), Zcad::eOk);
      sample_drawing::Append(*db, db->modelSpaceId(), entity, L"0");
      std::string error;
      ASSERT_TRUE(SaveDrawingFile(*db, json, error)) << error;
      std::unique_ptr<ZcDbDatabase> fromJson = OpenDrawingFile(json, error);
      ASSERT_NE(fromJson, nullptr) << error;
      const std::string before = ReadText(dxf);
      if (length * bytes > kLimit) {
        EXPECT_FALSE(SaveDrawingFile(*fromJson, dxf, error)) << length;
        EXPECT_NE(error.find("a TEXT holds a value of " + std::to_string(length * bytes) + " characters (group 1)"),
                  std::string::npos)
            << error;
        EXPECT_EQ(ReadText(dxf), before) << "the DXF file was replaced";
        continue;
      }
      ASSERT_TRUE(SaveDrawingFile(*fromJson, dxf, error)) << error;
      std::unique_ptr<ZcDbDatabase> reopened = OpenDrawingFile(dxf, error);
      ASSERT_NE(reopened, nullptr) << error;
      ZcDbBlockTableRecord* model = nullptr;
      ASSERT_EQ(zcdbOpenObject(model, reopened->modelSpaceId(), ZcDb::kForRead), Zcad::eOk);
      const std::vector<ZcDbObjectId> entities = model->entityIds();
      model->close();
      ASSERT_EQ(entities.size(), 1u);
      ZcDbText* read = nullptr;
      ASSERT_EQ(zcdbOpenObject(read, entities[0], ZcDb::kForRead), Zcad::eOk);
      EXPECT_EQ(std::wstring(read->textStringConst()), text);
      read->close();
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.file("")), fs::directory_iterator()), 2)
      << "a temporary file was left";
}

// An entity whose kind is no kind's name (a NUL ends "TEXT" short) cannot be kept as what it is:
// the DXF drawing is refused, not saved under another kind.
TEST(DrawingFiles, EntitiesOfKindsNoNameHoldsAreRefused) {
  TempFolder folder;
  const std::string path = folder.file("kind.dxf");
  for (const std::string& kind : {std::string("TEXT\0\0", 6), std::string("\\U+0054EXT")}) {
    WriteText(path, "0\nSECTION\n2\nENTITIES\n0\n" + kind + "\n8\n0\n0\nENDSEC\n0\nEOF\n");
    std::string error;
    EXPECT_EQ(OpenDrawingFile(path, error), nullptr);
    EXPECT_NE(error.find("is not the name of a kind"), std::string::npos) << error;
  }
}

// Nesting costs memory far beyond the bytes that open it: a JSON drawing nested deeper than any
// drawing is refused as the parse goes down, whatever its size.
TEST(DrawingFiles, DeeplyNestedJsonIsRefusedAsItIsRead) {
  TempFolder folder;
  const std::string path = folder.file("deep.json");
  const std::size_t depth = 1 << 20;
  WriteText(path, "{\"format\":\"jovrast drawing\",\"version\":1,\"objects\":" + std::string(depth, '[') +
                      std::string(depth, ']') + "}");
  std::string error;
  EXPECT_EQ(OpenDrawingFile(path, error), nullptr);
  EXPECT_EQ(error, path + ": not a drawing of this system: lists or objects are nested deeper than 16 levels");
}

// The dimension styles a DXF file brings travel through the JSON form too, so that the DXF
// written from it still has them, as other CAD programs expect.
TEST(DrawingFiles, DimensionStylesTravelThroughJson) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  TempFolder folder;
  RunPython(folder, R"(
import ezdxf
doc = ezdxf.new('R2010', setup=True)
doc.dimstyles.get('EZDXF').dxf.dimtxt = 0.3
doc.saveas(r')" + folder.file("styled.dxf") + R"(')
)");
  std::string error;
  std::unique_ptr<ZcDbDatabase> db = OpenDrawingFile(folder.file("styled.dxf"), error);
  ASSERT_TRUE(db) << error;
  ASSERT_TRUE(SaveDrawingFile(*db, folder.file("styled.json"), error)) << error;
  std::unique_ptr<ZcDbDatabase> fromJson = OpenDrawingFile(folder.file("styled.json"), error);
  ASSERT_TRUE(fromJson) << error;
  ASSERT_TRUE(SaveDrawingFile(*fromJson, folder.file("again.dxf"), error)) << error;
  const std::string output = RunPython(folder, R"(
import ezdxf
from ezdxf import recover
doc, auditor = recover.readfile(r')" + folder.file("again.dxf") + R"(')
auditor = doc.audit()
style = doc.dimstyles.get('EZDXF')
print(sorted(s.dxf.name for s in doc.dimstyles), round(style.dxf.dimtxt, 3), style.dxf.dimtxsty, len(auditor.fixes))
)");
  EXPECT_NE(output.find("'EZDXF'"), std::string::npos) << output;
  EXPECT_NE(output.find(" 0.3 OpenSansCondensed-Light 0"), std::string::npos) << output;
}

namespace {
// A DXF file of the version and code page (none when empty) holding one TEXT of the bytes.
std::string TextDrawing(const std::string& version, const std::string& codePage, const std::string& bytes) {
  std::string header = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n" + version + "\n";
  if (!codePage.empty()) header += "9\n$DWGCODEPAGE\n3\n" + codePage + "\n";
  return header + "0\nENDSEC\n" +
         Entities("0\nTEXT\n8\n0\n10\n1\n20\n2\n30\n0\n40\n2.5\n1\n" + bytes + "\n");
}

// The string of the drawing's only TEXT.
std::wstring OnlyText(ZcDbDatabase& db) {
  ZcDbBlockTableRecord* model = nullptr;
  if (zcdbOpenObject(model, db.modelSpaceId(), ZcDb::kForRead) != Zcad::eOk) return L"(no model space)";
  std::wstring text = L"(no text)";
  for (ZcDbObjectId id : model->entityIds())
    if (auto* t = dynamic_cast<ZcDbText*>(id.stub()->object.get())) text = t->textStringConst();
  model->close();
  return text;
}
}  // namespace

// Text of a file before the 2007 version is in the code page its header declares (Western when
// it declares none); from that version on it is UTF-8. What is read is saved and read back alike.
TEST(DrawingFiles, DxfTextIsReadInTheCodePageItsFileDeclares) {
  struct Case {
    const char* version;
    const char* codePage;
    std::string bytes;
    std::wstring text;
  } cases[] = {
      {"AC1015", "ANSI_1252", "Stra\xDF" "e \xE9t\xE9", L"Stra\u00DFe \u00E9t\u00E9"},
      {"AC1015", "", "Stra\xDF" "e \xE9t\xE9", L"Stra\u00DFe \u00E9t\u00E9"},
      {"AC1009", "ANSI_1251", "\xCF\xF0\xE8\xE2\xE5\xF2", L"\u041F\u0440\u0438\u0432\u0435\u0442"},
      {"AC1015", "ansi_1250", "\xB3\xF3\xBF" "ko", L"\u0142\u00F3\u017Cko"},
      // A byte Western text leaves undefined.
      {"AC1015", "ANSI_1252", "a\x81z", L"a\uFFFDz"},
      {"AC1021", "ANSI_1252", "Stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9", L"Stra\u00DFe \u00E9t\u00E9"},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    const std::string context = std::string(c.version) + " " + c.codePage;
    WriteText(folder.file("in.dxf"), TextDrawing(c.version, c.codePage, c.bytes));
    std::string error;
    std::unique_ptr<ZcDbDatabase> db = OpenDrawingFile(folder.file("in.dxf"), error);
    ASSERT_TRUE(db) << context << ": " << error;
    EXPECT_EQ(OnlyText(*db), c.text) << context;
    for (const char* form : {"out.dxf", "out.json"}) {
      ASSERT_TRUE(SaveDrawingFile(*db, folder.file(form), error)) << error;
      std::unique_ptr<ZcDbDatabase> again = OpenDrawingFile(folder.file(form), error);
      ASSERT_TRUE(again) << context << " " << form << ": " << error;
      EXPECT_EQ(OnlyText(*again), c.text) << context << " " << form;
    }
  }
  WriteText(folder.file("in.dxf"), TextDrawing("AC1015", "ANSI_9999", "\xE9"));
  std::string error;
  EXPECT_FALSE(OpenDrawingFile(folder.file("in.dxf"), error));
  EXPECT_NE(error.find("in.dxf: the drawing's text is in code page ANSI_9999, which cannot be read"),
            std::string::npos)
      << error;
}

// ezdxf writes a drawing of this version in the Western code page; the text reads back exactly,
// and ezdxf reads the text of the drawing saved here.
TEST(DrawingFiles, CodePageTextTravelsToAndFromEzdxf) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  TempFolder folder;
  const std::string from = folder.file("from.dxf"), to = folder.file("to.dxf");
  RunPython(folder, R"(
import ezdxf
doc = ezdxf.new('R2000')
doc.modelspace().add_text('Stra\u00dfe \u00e9t\u00e9')
doc.saveas(r')" + from + R"(')
)");
  EXPECT_NE(ReadText(from).find("Stra\xDF" "e \xE9t\xE9"), std::string::npos) << "written in the code page";
  std::string error;
  std::unique_ptr<ZcDbDatabase> db = OpenDrawingFile(from, error);
  ASSERT_TRUE(db) << error;
  EXPECT_EQ(OnlyText(*db), L"Stra\u00DFe \u00E9t\u00E9");
  ASSERT_TRUE(SaveDrawingFile(*db, to, error)) << error;
  const std::string output = RunPython(folder, R"(
import ezdxf
from ezdxf.lldxf.encoding import decode_dxf_unicode
doc = ezdxf.readfile(r')" + to + R"(')
print(ascii(decode_dxf_unicode(doc.modelspace().query('TEXT')[0].dxf.text)))
)");
  EXPECT_NE(output.find(R"('Stra\xdfe \xe9t\xe9')"), std::string::npos) << output;
}

}  // namespace host_database_drawing_files_test
