// The map run gives the same primitives for the same page every time: three times in one
// process, and again in a second process (this test binary started once more). The primitives
// are what the conversion writes into the drawing, written out as text with every digit kept.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_map_determinism_test {

namespace {

constexpr const char* kOutputVariable = "JOV_MAP_DETERMINISM_OUTPUT";

std::string handed;

int Record(int kind, void* data) {
  char text[64];
  if ((kind & 15) == 5) {
    const auto* d = static_cast<const double*>(data);
    std::snprintf(text, sizeof text, "polyline %a %a", d[0], d[1]);
    handed += text;
    for (int i = 0; i < int(d[1]); ++i) {
      std::snprintf(text, sizeof text, " %a %a", d[2 + 2 * i], d[3 + 2 * i]);
      handed += text;
    }
  } else {
    const auto* w = static_cast<const std::int32_t*>(data);
    std::snprintf(text, sizeof text, "line %d %d %d %d %d", w[0], w[1], w[2], w[3], w[4]);
    handed += text;
  }
  handed += '\n';
  return 1;
}

// A dense map of short strokes in many separate objects: the joining passes make so many reads
// that their visit numbers run through the whole 16-bit range within one run.
fidelity::Figure DenseMap() {
  fidelity::Figure f;
  std::uint32_t s = 7;
  auto next = [&s](int n) {
    s = s * 1664525u + 1013904223u;
    return int((s >> 8) % unsigned(n));
  };
  for (int i = 0; i < 3000; ++i) {
    const double x = next(1400), y = next(1100);
    f.strokes.push_back({x, y, x + next(60) - 30.0, y + next(60) - 30.0, 2.0 + next(3)});
  }
  return f;
}

std::string ConvertDenseMap() {
  const BitPicture pixels = fidelity::Render(DenseMap(), 1400, 1100);
  TPicture* picture = MakePicture(pixels);
  rastSetImageDPI(picture, fidelity::kMapDpi, fidelity::kMapDpi);
  handed.clear();
  const int answer = fidelity::RunMapR2v(picture, Record);
  FreeTPicture(picture);
  return answer == kR2vDone ? handed : "answer " + std::to_string(answer);
}

// When started by the test below: the conversion written to the named file, nothing else.
TEST(MapDeterminism, WritesOneConversionWhenAsked) {
  const char* output = std::getenv(kOutputVariable);
  if (output == nullptr) GTEST_SKIP() << "runs only as the second process of SamePageSameOutput";
  std::ofstream(output) << ConvertDenseMap();
}

TEST(MapDeterminism, SamePageSameOutputInOneProcessAndInAnother) {
  if (std::getenv(kOutputVariable) != nullptr) GTEST_SKIP() << "the second process";
  const std::string first = ConvertDenseMap();
  ASSERT_GT(first.size(), 1000u) << first;
  EXPECT_EQ(ConvertDenseMap(), first) << "second run in the process";
  EXPECT_EQ(ConvertDenseMap(), first) << "third run in the process";

  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::string file = testing::TempDir() + "map_determinism_" + std::to_string(getpid());
  // The child must run the one test it is named, whatever shard this process was given.
  const std::string command = std::string("env -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS ") +
                              "-u GTEST_SHARD_STATUS_FILE " + kOutputVariable + "=" + file +
                              " '" + self +
                              "' --gtest_filter=MapDeterminism.WritesOneConversionWhenAsked" +
                              " > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(file);
  const std::string other((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(file.c_str());
  EXPECT_TRUE(other == first) << "another process gave " << other.size() << " bytes, this one "
                              << first.size();
}

}  // namespace

}  // namespace r2vtool_map_determinism_test
