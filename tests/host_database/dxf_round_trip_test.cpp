// A DXF drawing opened and saved again keeps everything it held, as ezdxf reads both files:
// entities with their groups and extended data, line types with shape and text elements, text
// styles with shape files, dimension styles; references by handle still name the same objects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/database/database.h"
#include "platform/host/database/drawing_file.h"
#include "platform/host/database/entity.h"
#include "platform/host/database/entity_copy.h"
#include "platform/host/database/symbol_tables.h"
#include "tests/support/temp_file.h"

namespace host_database_dxf_round_trip_test {

namespace {

const char* kPython = "/usr/bin/python3";
const std::string kFixtures = std::string(JOV_TEST_DATA_DIR) + "/dxf_fixtures/";
const std::string kChecker = std::string(JOV_TEST_DATA_DIR) + "/../host_database/dxf_round_trip_check.py";

bool HaveEzdxf() {
  return std::system((std::string(kPython) + " -c 'import ezdxf' 2>/dev/null").c_str()) == 0;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The command's standard output and error; the test fails when it does not end well.
std::string RunCommand(const std::string& command) {
  TempFile output(".out");
  const int status = std::system((command + " > " + output.path() + " 2>&1").c_str());
  std::string text = ReadText(output.path());
  EXPECT_EQ(status, 0) << command << "\n" << text;
  return text;
}

// The drawing opened from `original`, saved as DXF to `saved`.
void OpenAndSave(const std::string& original, const std::string& saved) {
  std::string error;
  std::unique_ptr<ZcDbDatabase> db = OpenDrawingFile(original, error);
  ASSERT_TRUE(db) << error;
  ASSERT_TRUE(SaveDrawingFile(*db, saved, error)) << error;
}

std::vector<ZcDbObjectId> ModelSpaceEntities(ZcDbDatabase& db) {
  ZcDbBlockTableRecord* model = nullptr;
  if (zcdbOpenObject(model, db.modelSpaceId(), ZcDb::kForRead) != Zcad::eOk) return {};
  std::vector<ZcDbObjectId> entities = model->entityIds();
  model->close();
  return entities;
}

std::string Differences(const std::string& original, const std::string& saved) {
  return RunCommand(std::string(kPython) + " " + kChecker + " " + original + " " + saved);
}

// What ezdxf's recover had to repair in the drawing, or had to say about it in its audit.
std::string Repairs(const std::string& drawing) {
  return RunCommand(std::string(kPython) + " " + JOV_TEST_DATA_DIR + "/../host/dxf_without_repairs.py " + drawing);
}

class DxfRoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(DxfRoundTrip, SavedDrawingHoldsWhatTheFileHeld) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  const std::string original = kFixtures + GetParam();
  TempFile saved(".dxf");
  OpenAndSave(original, saved.path());
  EXPECT_EQ(Differences(original, saved.path()), "same\n");
  // Other programs read what is written without repairing it; the drawing of a block that holds
  // itself keeps the fault it was given.
  if (std::string(GetParam()) != "walk_bad.dxf") {
    EXPECT_EQ(Repairs(saved.path()), "1 drawings read without repairs\n");
  }
  // Saved once more from the saved file, nothing changes either.
  TempFile again(".dxf");
  OpenAndSave(saved.path(), again.path());
  EXPECT_EQ(Differences(saved.path(), again.path()), "same\n");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DxfRoundTrip,
                         testing::Values("walk_geometry.dxf", "walk_blocks.dxf", "walk_bad.dxf", "walk_curves.dxf",
                                         "walk_wide.dxf", "text_entities.dxf", "linetypes_complex.dxf",
                                         "tolerance_frames.dxf", "entity_properties.dxf"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           name = name.substr(0, name.find('.'));
                           std::erase(name, '_');
                           return name;
                         });

// Lineweights, true colours, thicknesses and extrusions survive the drawing's own JSON form and
// copying, and a value out of range is refused.
TEST(DxfEntityProperties, SurviveJsonDrawingsAndCopies) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  const std::string original = kFixtures + "entity_properties.dxf";
  std::string error;
  std::unique_ptr<ZcDbDatabase> db = OpenDrawingFile(original, error);
  ASSERT_TRUE(db) << error;
  std::unique_ptr<ZcDbDatabase> reloaded = ReadJsonDrawing(WriteJsonDrawing(*db), "reloaded", error);
  ASSERT_TRUE(reloaded) << error;
  TempFile saved(".dxf");
  ASSERT_TRUE(SaveDrawingFile(*reloaded, saved.path(), error)) << error;
  // The JSON form keeps no dimension styles read from a file: the entities are compared.
  EXPECT_EQ(RunCommand(std::string(kPython) + " " + kChecker + " --entities " + original + " " + saved.path()),
            "same\n");

  const ZcDbObjectId first = ModelSpaceEntities(*db).at(0);
  ZcDbEntity* line = nullptr;
  ASSERT_EQ(zcdbOpenObject(line, first, ZcDb::kForWrite), Zcad::eOk);
  ASSERT_EQ(line->keptProperties().size(), 3u);  // lineweight, true colour, thickness
  zcdbHostApplicationServices()->setWorkingDatabase(db.get());
  std::unique_ptr<ZcDbEntity> copy = CopyOfEntity(*line);
  zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
  ASSERT_TRUE(copy);
  DxfGroupList a, b;
  line->dxfOutFields(a);
  copy->dxfOutFields(b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(line->setKeptProperties({DxfInt(370, 500)}), Zcad::eInvalidInput);
  EXPECT_EQ(line->setKeptProperties({DxfPoint(210, 0, 0, 0)}), Zcad::eInvalidInput);
  EXPECT_EQ(line->keptProperties().size(), 3u);
  line->close();
}

// A write the disk refuses is reported, so that the drawing's file is not replaced by a part.
TEST(DxfWriting, AFullDiskIsAnError) {
  ZcDbDatabase db(true);
  std::string error;
  EXPECT_FALSE(WriteDxfDrawing(db, "/dev/full", error));
  EXPECT_NE(error.find("cannot write the whole"), std::string::npos) << error;
  TempFile written(".dxf");
  EXPECT_TRUE(WriteDxfDrawing(db, written.path(), error)) << error;
}

// The image file is named relative to the drawing when it lies in the drawing's folder or below,
// by its full path otherwise; the header holds the drawing's extents.
TEST(DxfWriting, ImagesAreNamedFromTheDrawingAndTheExtentsAreWritten) {
  namespace fs = std::filesystem;
  TempFile base;
  const fs::path folder = base.path() + "-drawing", elsewhere = base.path() + "-elsewhere";
  fs::create_directories(folder / "scans");
  fs::create_directories(elsewhere);
  const std::string drawings = std::string(JOV_TEST_DATA_DIR) + "/drawings/";
  fs::copy_file(drawings + "ezdxf-plan.dxf", folder.string() + "/plan.dxf");
  fs::copy_file(drawings + "plan.png", folder.string() + "/scans/plan.png");
  // The image moves into a folder below the drawing: the file names it there.
  std::string text = ReadText(folder.string() + "/plan.dxf");
  text.replace(text.rfind("\nplan.png\n"), 10, "\nscans/plan.png\n");
  std::ofstream(folder.string() + "/plan.dxf", std::ios::binary) << text;
  OpenAndSave(folder.string() + "/plan.dxf", folder.string() + "/saved.dxf");
  OpenAndSave(folder.string() + "/plan.dxf", elsewhere.string() + "/saved.dxf");
  const std::string beside = ReadText(folder.string() + "/saved.dxf");
  EXPECT_NE(beside.find("\n  1\nscans/plan.png\n"), std::string::npos);
  const std::string full = fs::canonical(folder.string() + "/scans/plan.png").string();
  EXPECT_NE(ReadText(elsewhere.string() + "/saved.dxf").find("\n  1\n" + full + "\n"), std::string::npos) << full;
  // The plan's entities start at the origin; the rightmost reach x = 10.
  EXPECT_NE(beside.find("$EXTMIN\n 10\n0.0\n 20\n0.0\n"), std::string::npos);
  EXPECT_NE(beside.find("$EXTMAX\n 10\n10.0\n"), std::string::npos);
  if (HaveEzdxf()) {
    EXPECT_EQ(Repairs(folder.string() + "/saved.dxf"), "1 drawings read without repairs\n");
    EXPECT_EQ(Repairs(elsewhere.string() + "/saved.dxf"), "1 drawings read without repairs\n");
  }
  fs::remove_all(folder);
  fs::remove_all(elsewhere);
}

// The drawing the Python script writes to the path it is given, opened and saved: the same
// as the script's for ezdxf.
void ExpectScriptDrawingSurvivesSaving(const char* script) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  TempFile program(".py"), original(".dxf"), saved(".dxf");
  std::ofstream(program.path()) << script;
  RunCommand(std::string(kPython) + " " + program.path() + " " + original.path());
  OpenAndSave(original.path(), saved.path());
  EXPECT_EQ(Differences(original.path(), saved.path()), "same\n");
}

TEST(DxfRoundTripOfEzdxfDrawing, PaperSpaceElevationsAndSlantsSurvive) {
  ExpectScriptDrawingSurvivesSaving(R"(
import ezdxf, sys
doc = ezdxf.new("R2000")
doc.modelspace().add_line((0, 0), (1, 1))
doc.modelspace().add_lwpolyline([(0, 0), (1, 0), (1, 1)], dxfattribs={"elevation": 2.5})
doc.modelspace().add_text("SLANT", dxfattribs={"height": 0.5, "oblique": 15, "rotation": 30,
                                               "insert": (2, 3)})
doc.blocks.new("TAG").add_text("IN BLOCK", dxfattribs={"height": 0.2, "oblique": -10})
doc.modelspace().add_blockref("TAG", (5, 5))
paper = doc.layout()
paper.add_line((0, 0), (2, 1), dxfattribs={"color": 3})
paper.add_ellipse((1, 1), major_axis=(2, 0), ratio=0.5)
paper.add_text("SHEET", dxfattribs={"height": 0.25, "insert": (1, 2)})
doc.saveas(sys.argv[1])
)");
}

// A tolerance that names a text style by handle in its extended data, and a line that names a
// line type by handle under an application of its own; other styles and line types come first,
// so that the file's handles differ from those the drawing gives.
const char* kHandleReferences = R"(
import ezdxf, sys
doc = ezdxf.new("R2000")
for name in ("ONE", "TWO", "OVERRIDE"):
    doc.styles.new(name, dxfattribs={"font": "simplex.shx"})
for name in ("FIRST", "DASHY"):
    doc.linetypes.add(name, pattern=[0.75, 0.5, -0.25])
doc.dimstyles.new("TOLSTYLE").dxf.dimtxsty = "ONE"
doc.appids.new("JOVTEST")
msp = doc.modelspace()
tolerance = msp.new_entity("TOLERANCE", dxfattribs={"dimstyle": "TOLSTYLE", "insert": (0, 0),
                                                    "x_axis_vector": (1, 0, 0), "content": "5%%vA"})
tolerance.set_xdata("ACAD", [(1000, "DSTYLE"), (1002, "{"), (1070, 340),
                             (1005, doc.styles.get("OVERRIDE").dxf.handle), (1002, "}")])
line = msp.add_line((0, 0), (1, 0))
line.set_xdata("JOVTEST", [(1005, doc.linetypes.get("DASHY").dxf.handle), (1000, "kept"),
                           (1005, "FFFFF")])
doc.saveas(sys.argv[1])
)";

// The handles of group 1005 in the entity's extended data.
std::vector<std::wstring> XDataHandles(ZcDbObjectId id) {
  std::vector<std::wstring> handles;
  ZcDbEntity* entity = nullptr;
  if (zcdbOpenObject(entity, id, ZcDb::kForRead) != Zcad::eOk) return handles;
  resbuf* list = entity->xData();
  for (const resbuf* rb = list; rb != nullptr; rb = rb->rbnext)
    if (rb->restype == 1005) handles.push_back(rb->resval.rstring);
  zcutRelRb(list);
  entity->close();
  return handles;
}

// The name of the symbol-table record a handle names in the drawing.
std::wstring RecordNamed(ZcDbDatabase& db, const std::wstring& handle) {
  return SymbolName(db.idFromHandle(std::wcstoull(handle.c_str(), nullptr, 16)));
}

TEST(DxfHandleReferences, ExtendedDataNamesTheSameObjectsAfterReadingAndSaving) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  TempFile script(".py"), original(".dxf"), saved(".dxf");
  std::ofstream(script.path()) << kHandleReferences;
  RunCommand(std::string(kPython) + " " + script.path() + " " + original.path());

  std::string error;
  std::unique_ptr<ZcDbDatabase> db = OpenDrawingFile(original.path(), error);
  ASSERT_TRUE(db) << error;
  const std::vector<ZcDbObjectId> entities = ModelSpaceEntities(*db);
  ASSERT_EQ(entities.size(), 2u);
  const std::vector<std::wstring> tolerance = XDataHandles(entities[0]), line = XDataHandles(entities[1]);
  ASSERT_EQ(tolerance.size(), 1u);
  EXPECT_EQ(RecordNamed(*db, tolerance[0]), L"OVERRIDE");
  ASSERT_EQ(line.size(), 2u);
  EXPECT_EQ(RecordNamed(*db, line[0]), L"DASHY");
  // A handle that names nothing in the file stays as it was written.
  EXPECT_EQ(line[1], L"FFFFF");

  ASSERT_TRUE(SaveDrawingFile(*db, saved.path(), error)) << error;
  EXPECT_EQ(Differences(original.path(), saved.path()), "same\n");
}

// Handles in extended data naming a layer, a block and entities (one written after the entity
// naming it) name the same objects in the drawing read.
TEST(DxfHandleReferences, ExtendedDataNamesLayersBlocksAndEntities) {
  std::string error;
  std::unique_ptr<ZcDbDatabase> db = OpenDrawingFile(kFixtures + "entity_properties.dxf", error);
  ASSERT_TRUE(db) << error;
  const std::vector<ZcDbObjectId> entities = ModelSpaceEntities(*db);
  ASSERT_EQ(entities.size(), 12u);
  const std::vector<std::wstring> marker = XDataHandles(entities[11]), first = XDataHandles(entities[0]);
  ASSERT_EQ(marker.size(), 3u);
  EXPECT_EQ(RecordNamed(*db, marker[0]), L"NAMED");
  EXPECT_EQ(RecordNamed(*db, marker[1]), L"PARTS");
  EXPECT_EQ(db->idFromHandle(std::wcstoull(marker[2].c_str(), nullptr, 16)), entities[0]);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(db->idFromHandle(std::wcstoull(first[0].c_str(), nullptr, 16)), entities[11]);
}

}  // namespace

}  // namespace host_database_dxf_round_trip_test
