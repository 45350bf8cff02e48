// Layers and files against independent tools: third-party pages loaded into a layer match the
// pixels other decoders give, a saved TIFF reads back through libtiff's tifftopnm with the same
// pixels, and every hostile sample file is refused or read without harm to the layers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_recognition_calls.h"
#include "raster/textrec/icr_font_file.h"
#include "raster/picture/scratch_heap.h"
#include "tests/rastedit/redit_scenario_support.h"

namespace rastedit_redit_files_scenario_test {

namespace {

using namespace scenario;

const std::string kSamples = std::string(JOV_SHARED_DIR) + "/testdata/raster";

// The first P4 image of a command's output (for example a decompressor or a converter).
bool ReadPbmFromCommand(const std::string& command, BitPicture& picture) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return false;
  unsigned columns = 0, rows = 0;
  if (std::fscanf(pipe.get(), "P4 %u %u", &columns, &rows) != 2 || std::fgetc(pipe.get()) == EOF)
    return false;
  picture = BitPicture(rows, columns);
  const std::size_t rowBytes = (columns + 7) / 8;
  std::vector<unsigned char> row(rowBytes);
  for (unsigned y = 0; y < rows; ++y) {
    if (std::fread(row.data(), 1, rowBytes, pipe.get()) != rowBytes) return false;
    for (unsigned x = 0; x < columns; ++x) picture.set(x, y, (row[x / 8] >> (7 - x % 8)) & 1);
  }
  return true;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

int Load(const std::string& name) {
  reditLoad load{};
  std::snprintf(load.FN, sizeof load.FN, "%s", name.c_str());
  return RasterEdit(REDIT_LOAD, &load);
}

using FileScenario = EngineScenario;

TEST_F(FileScenario, ThirdPartyPagesLoadIntoALayerAsOtherDecodersReadThem) {
  const std::string derived = kSamples + "/derived";
  if (!std::filesystem::exists(derived)) GTEST_SKIP() << "no sample files in " << derived;
  BitPicture expected;
  ASSERT_TRUE(ReadPbmFromCommand("gzip -dc " + Quoted(derived + "/drawing400.pbm.gz"), expected));
  for (const char* name : {"drawing400.g4.tif", "drawing400.g3-1d.tif", "drawing400.packbits.tif",
                           "drawing400.g4-tiled.tif", "drawing400.g4-minisblack.tif",
                           "drawing400.pcx", "drawing400.gm.cal"}) {
    ResetEngine();
    reditCurRastLayer layer{0};
    RasterEdit(REDIT_SET_CUR_RAST_LAYER, &layer);
    ASSERT_EQ(Load(derived + "/" + name), 0) << name;
    EXPECT_TRUE(Same(ReadPixels(Engine().workImage), expected)) << name;
  }
}

TEST_F(FileScenario, ASavedTiffReadsBackThroughLibtiffWithTheSamePixels) {
  if (std::system("command -v tifftopnm > /dev/null") != 0) GTEST_SKIP() << "no tifftopnm";
  char folder[] = "/tmp/redit_files_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::mt19937 random(17);
  const BitPicture original = RandomBlockPicture(150, 230, random);
  OpenLayer(0, original);
  ASSERT_EQ(SelectWindow(20, 20, 120, 90), 0) << "a pending selection is written too";
  const std::string name = std::string(folder) + "/saved.tif";
  reditSave save{};
  std::snprintf(save.FN, sizeof save.FN, "%s", name.c_str());
  save.FMT = 10;
  ASSERT_EQ(RasterEdit(REDIT_SAVE, &save), 0);
  BitPicture read;
  ASSERT_TRUE(ReadPbmFromCommand("tifftopnm -quiet " + Quoted(name), read));
  EXPECT_TRUE(Same(read, original));
  std::filesystem::remove_all(folder);
}

TEST_F(FileScenario, DiagnosticPicturesAreWrittenAsCalsGroup4) {
  char folder[] = "/tmp/redit_export_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::mt19937 random(29);
  const BitPicture original = RandomBlockPicture(64, 80, random);
  OpenLayer(0, original);
  const std::string name = std::string(folder) + "/diagnostic.cal";
  {
    // The cleaning code calls it inside an engine command, with the command's scratch memory.
    RastScratchScope scratch;
    ASSERT_EQ(ExportImageToFile(Engine().workImage, name.c_str()), 1);
    EXPECT_EQ(ExportImageToFile(Engine().workImage, ""), 0);
    EXPECT_EQ(ExportImageToFile(nullptr, name.c_str()), 0);
  }
  reditCurRastLayer other{1};
  RasterEdit(REDIT_SET_CUR_RAST_LAYER, &other);
  ASSERT_EQ(Load(name), 0);
  reditStatus status{};
  RasterEdit(REDIT_STATUS, &status);
  EXPECT_EQ(status.FORMAT, 6);
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), original));
  std::filesystem::remove_all(folder);
}

TEST_F(FileScenario, HostileFilesNeverHarmTheLayers) {
  const std::string hostile = kSamples + "/hostile";
  if (!std::filesystem::exists(hostile)) GTEST_SKIP() << "no sample files in " << hostile;
  BitPicture original(40, 60);
  FillBox(original, 5, 5, 30, 20);
  OpenLayer(0, original);
  TPicture* before = Engine().workImage;
  int refused = 0;
  for (const auto& entry : std::filesystem::directory_iterator(hostile)) {
    const int answer = Load(entry.path().string());
    ASSERT_TRUE(answer == 0 || answer == 25 || answer == 26 || answer == 27)
        << entry.path() << " answered " << answer;
    if (answer == 25 || answer == 27) {
      ++refused;
      EXPECT_EQ(Engine().workImage, before) << entry.path();
      EXPECT_TRUE(Same(ReadPixels(Engine().workImage), original)) << entry.path();
    } else {
      // A file read (perhaps in part) replaced the image; the next one is judged against it.
      ResetEngine();
      OpenLayer(0, original);
      before = Engine().workImage;
    }
  }
  EXPECT_GT(refused, 0);
}

// Runs read while another thread lets go of any reader that waits on the pipe (it opens the
// pipe's writing end and closes it, so that the reader sees an empty file), so that a reader that
// opens the pipe cannot hang the test.
template <typename Read>
int ReadNextToPipe(const std::string& pipe, Read read) {
  std::atomic<bool> done{false};
  std::thread releaser([&] {
    while (!done) {
      const int end = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (end >= 0) close(end);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const int answer = read();
  done = true;
  releaser.join();
  return answer;
}

TEST_F(FileScenario, NamesOfWhatIsNoRegularFileAreRefusedAsMissingFiles) {
  // A pipe, a folder and a device named as a raster file or a recognition font are refused
  // before they are opened, as a missing file is: opening a pipe waits for a writer and a device
  // need never end.
  char folder[] = "/tmp/redit_kinds_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string pipe = std::string(folder) + "/pipe.tif";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string names[] = {std::string(folder) + "/missing.tif", pipe, folder, "/dev/zero"};
  BitPicture original(40, 60);
  FillBox(original, 5, 5, 30, 20);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    OpenLayer(0, original);
    EXPECT_EQ(ReadNextToPipe(pipe, [&] { return Load(name); }), kReditBadFileName);
    reditPaste paste{};
    std::snprintf(paste.FN, sizeof paste.FN, "%s", name.c_str());
    auto pasteFile = [&] { return RasterEdit(REDIT_PASTE, &paste); };
    EXPECT_EQ(ReadNextToPipe(pipe, pasteFile), kReditBadFileName);
    EXPECT_TRUE(Same(ReadPixels(Engine().workImage), original));
    IcrPattern* patterns = nullptr;
    int count = 0, detail = 0;
    auto readFont = [&] { return icrReadFontFile(name.c_str(), &patterns, &count, &detail); };
    EXPECT_EQ(ReadNextToPipe(pipe, readFont), 19);
    EXPECT_EQ(detail, 16);
    std::free(patterns);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace

}  // namespace rastedit_redit_files_scenario_test
