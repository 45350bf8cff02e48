// The trained font of the recognition command scripts (tests/host/text_recognition*.jvs): DejaVu
// Sans at 41 pixels per em, every letter and digit upright and at the three quarter turns, made
// by the recognition tests' trainer. The generator, run again, makes the committed file (its
// header holds four random words, so it is compared from its first record on); with
// TEXTREC_APP_WRITE_FIXTURES set it writes the committed file first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/textrec/glyph_raster.h"
#include "tests/textrec/icr_trainer.h"

namespace textrec_app_recognition_fixtures_test {

namespace fs = std::filesystem;

namespace {

const fs::path kCommitted = fs::path(JOV_SOURCE_TESTS_DIR) / "textrec_app" / "data";
constexpr const char* kTurnedFont = "dejavusans41_turns.icr";
const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kIcrHeaderBytes = 20;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

bool WriteTurnedFont(const std::string& sans, const fs::path& path) {
  return TrainIcrFontFile(sans, {41}, kAlphabet, true, path.string());
}

}  // namespace

TEST(TextRecognitionFixtures, TheTrainerMakesTheCommittedTurnedFont) {
  const std::string sans = FontPath("DejaVu Sans");
  if (sans.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  if (std::getenv("TEXTREC_APP_WRITE_FIXTURES") != nullptr) {
    ASSERT_TRUE(WriteTurnedFont(sans, kCommitted / kTurnedFont));
  }
  const fs::path fresh = fs::path(::testing::TempDir()) / "textrec_app_turned.icr";
  ASSERT_TRUE(WriteTurnedFont(sans, fresh)) << "the trainer could not write " << fresh;
  std::string made = ReadAll(fresh), committed = ReadAll(kCommitted / kTurnedFont);
  fs::remove(fresh);
  ASSERT_GT(committed.size(), kIcrHeaderBytes) << kTurnedFont << " is not committed";
  made.erase(0, kIcrHeaderBytes);
  committed.erase(0, kIcrHeaderBytes);
  EXPECT_TRUE(made == committed) << kTurnedFont << " differs from what its trainer makes";
}

}  // namespace textrec_app_recognition_fixtures_test
