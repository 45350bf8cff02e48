// A DXF drawing opened and saved again keeps everything it held, as ezdxf reads both files:
// entities with their groups and extended data, line types with shape and text elements, text
// styles with shape files, dimension styles; references by handle still name the same objects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/host/database/database.h"
#include "platform/host/database/drawing_file.h"
#include "tests/support/temp_file.h"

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
std::string Run(const std::string& command) {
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

std::string Differences(const std::string& original, const std::string& saved) {
  return Run(std::string(kPython) + " " + kChecker + " " + original + " " + saved);
}

class DxfRoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(DxfRoundTrip, SavedDrawingHoldsWhatTheFileHeld) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  const std::string original = kFixtures + GetParam();
  TempFile saved(".dxf");
  OpenAndSave(original, saved.path());
  EXPECT_EQ(Differences(original, saved.path()), "same\n");
  // Saved once more from the saved file, nothing changes either.
  TempFile again(".dxf");
  OpenAndSave(saved.path(), again.path());
  EXPECT_EQ(Differences(saved.path(), again.path()), "same\n");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DxfRoundTrip,
                         testing::Values("walk_geometry.dxf", "walk_blocks.dxf", "walk_bad.dxf", "walk_curves.dxf",
                                         "walk_wide.dxf", "text_entities.dxf", "linetypes_complex.dxf",
                                         "tolerance_frames.dxf"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           name = name.substr(0, name.find('.'));
                           std::erase(name, '_');
                           return name;
                         });

}  // namespace
