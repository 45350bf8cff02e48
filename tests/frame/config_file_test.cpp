// Reading the configuration: every key with a good and a bad line, the order of unit-dependent
// keys, sheet codes, pen lines and the command switch.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frame/command_table.h"
#include "frame/config_file.h"
#include "frame/configured_settings.h"
#include "frame/image_record.h"
#include "frame/keyword_table.h"
#include "frame/prompt_tables.h"
#include "tests/frame/frame_fixtures.h"
#include "tests/support/temp_file.h"

namespace frame_config_file_test {

namespace {

constexpr char kBadLine[] = "Bad configuration line";

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// "KEY = value" with the key text of main prompt n.
std::string Line(int prompt, const std::string& value) {
  return jovhost::WideToUtf8(PromptText(prompt)) + " = " + value;
}

class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    char pattern[] = "/tmp/jovrast-config-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    oldHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
  }
  void TearDown() override {
    setenv("HOME", oldHome_.c_str(), 1);
    std::filesystem::remove_all(home_);
    FreeFileSuffixes(record_.fileSuffixes);
    SetAllCommandStates(1);
  }

  // Reads the lines over fresh defaults; answers what was printed.
  std::string Read(const std::vector<std::string>& lines) {
    FreeFileSuffixes(record_.fileSuffixes);
    record_ = ImageRecord{};
    EXPECT_EQ(SetConfigDefaults(&record_, FormatExtensionKeywords), 1);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    std::FILE* file = fmemopen(text.data(), text.size(), "rb");
    TranscriptCapture capture;
    EXPECT_EQ(ReadConfigLines(&record_, file), 1);
    std::fclose(file);
    return capture.take();
  }

  ImageRecord record_{};
  std::string home_;
  std::string oldHome_;
};

struct KeyCase {
  std::vector<std::string> lines;
  int badLines;
  std::function<void(const ImageRecord&)> check;
};

TEST_F(ConfigFileTest, EveryKeyWithAGoodAndABadLine) {
  const std::string folder = home_;
  TempFile readable;
  ASSERT_TRUE(WriteFileBytes(readable.path(), {'x'}));
  const double degree = M_PI / 180;
  const std::vector<KeyCase> cases = {
      {{Line(209, "g4")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.outputFormat, 5); EXPECT_STREQ(r.outputExtension, L".g4"); }},
      {{Line(209, "OPT")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.outputFormat, 15); EXPECT_STREQ(r.outputExtension, L".ops"); }},
      {{Line(209, "gif")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.outputFormat, 10); EXPECT_STREQ(r.outputExtension, L".tif"); }},
      {{Line(210, folder)}, 0, [&](const ImageRecord& r) { EXPECT_EQ(jovhost::WideToUtf8(r.outputFolder), folder + "/"); }},
      {{Line(210, "/no/such/folder/x")}, 1, [](const ImageRecord& r) { EXPECT_EQ(std::wstring(r.outputFolder).find(L"/no/such"), std::wstring::npos); }},
      {{Line(211, "2")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.placementMode, 2); }},
      {{Line(211, "7")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.placementMode, 0); }},
      {{Line(212, "-180")}, 0, [&](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.rotation, -180 * degree); }},
      {{Line(212, "0"), Line(212, "90")}, 1, [&](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.rotation, -90 * degree); }},
      {{Line(213, jovhost::WideToUtf8(PromptText(247)))}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.imageColor, 3); }},
      {{Line(213, "200")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.imageColor, 200); }},
      {{Line(213, "256")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.imageColor, 1); }},
      {{Line(214, "12"), Line(214, "purple")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.highlightColor, 3); }},
      {{Line(215, "0.5")}, 0, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.lineWidth, 0.5); EXPECT_EQ(r.lineWidthIsDefault, 0); }},
      {{Line(215, "0.5"), Line(215, jovhost::WideToUtf8(PromptText(331)))}, 0, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.lineWidth, 0.01); EXPECT_EQ(r.lineWidthIsDefault, 1); }},
      {{Line(215, "10001")}, 1, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.lineWidth, 0.02); }},
      {{Line(216, "12")}, 0, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.unitsPerInch, 12); EXPECT_DOUBLE_EQ(r.baseUnitsPerInch, 12); EXPECT_EQ(r.units, 1); }},
      {{Line(216, "-1")}, 1, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.unitsPerInch, 1); EXPECT_EQ(r.units, 1); }},
      {{Line(217, "yes")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.backupFiles, 1); }},
      {{Line(217, "Y"), Line(217, "perhaps")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.backupFiles, 0); }},
      {{Line(218, "300")}, 0, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.configuredResolution, 300); EXPECT_DOUBLE_EQ(r.resolution, 300); }},
      {{Line(218, "300"), Line(218, jovhost::WideToUtf8(PromptText(323)))}, 0, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.configuredResolution, 0); }},
      {{Line(218, "40000")}, 1, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.configuredResolution, 200); EXPECT_DOUBLE_EQ(r.resolution, 200); }},
      {{Line(219, jovhost::WideToUtf8(PromptText(235)))}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.switch10, 1); }},
      {{Line(219, "maybe")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.switch10, 0); }},
      {{Line(221, "ps"), Line(220, "400")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.plotFormat, 9); EXPECT_DOUBLE_EQ(r.newImageResolution, 300); }},
      {{Line(221, "hpgl")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.plotFormat, 29); EXPECT_DOUBLE_EQ(r.newImageResolution, 200); }},
      {{Line(221, "dwg")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.plotFormat, 12); }},
      {{Line(222, jovhost::WideToUtf8(PromptText(239)))}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.switch12, 2); }},
      {{Line(222, "3")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.switch12, 1); }},
      {{Line(225, "D")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.sheetCode, 3); }},
      {{Line(225, "8.5, 11")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.sheetCode, -1); EXPECT_DOUBLE_EQ(r.sheetSize[0], 8.5); EXPECT_DOUBLE_EQ(r.sheetSize[1], 11); }},
      {{Line(225, "D"), Line(225, "8.5 x 11")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.sheetCode, 0); }},
      {{Line(220, "600")}, 0, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.newImageResolution, 600); }},
      {{Line(220, "0")}, 1, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.newImageResolution, 200); }},
      {{Line(227, "270")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.sheetRotation, 3); }},
      {{Line(227, "270"), Line(227, "45")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.sheetRotation, 0); }},
      {{Line(228, std::string(200, 't'))}, 0, [](const ImageRecord& r) { EXPECT_EQ(std::wstring(r.text16), std::wstring(155, L't')); }},
      {{Line(223, "seventeen")}, 0, [](const ImageRecord& r) { EXPECT_STREQ(r.text17, L"seventeen"); }},
      {{Line(224, "anything")}, 1, [](const ImageRecord&) {}},
      {{Line(226, "2.5:4")}, 0, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.offsetPair[0], 2.5); EXPECT_DOUBLE_EQ(r.offsetPair[1], 4); }},
      {{Line(226, "2=3"), Line(226, jovhost::WideToUtf8(PromptText(163)))}, 0, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.offsetPair[0], 0); }},
      {{Line(226, "2=3"), Line(226, "-1:3")}, 1, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.offsetPair[0], 0); EXPECT_DOUBLE_EQ(r.offsetPair[1], 0); }},
      {{Line(444, "jpeg")}, 0, [](const ImageRecord& r) { EXPECT_STREQ(r.outputExtension, L".jpe"); }},
      {{Line(491, "x")}, 1, [](const ImageRecord&) {}},
      {{Line(497, "0.3")}, 0, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.secondLineWidth, 0.3); EXPECT_EQ(r.secondWidthIsDefault, 0); }},
      {{Line(497, "wide")}, 1, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.secondLineWidth, 0.02); }},
      {{Line(639, "55")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.textRecogThreshold, 55); }},
      {{Line(639, "55"), Line(639, "101")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.textRecogThreshold, 100); }},
      {{Line(640, "0.1")}, 0, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.recognition33, 0.1); }},
      {{Line(640, "0")}, 1, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.recognition33, 0.04); }},
      {{Line(641, "1"), Line(641, "-2")}, 1, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.recognition34, 1); }},
      {{Line(642, "10")}, 0, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.recognition35, 10); }},
      {{Line(642, "0")}, 1, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.recognition35, 1); }},
      {{Line(643, "2")}, 0, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.recognition36, 2); }},
      {{Line(643, "2"), Line(643, "2.5")}, 1, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.recognition36, 0); }},
      {{Line(644, "arial helvetica")}, 0, [](const ImageRecord&) {}},
      {{Line(644, "ok " + std::string(22, 'n'))}, 1, [](const ImageRecord&) {}},
      {{Line(645, "0.1 0 .2 0.3")}, 0, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.textHeights[0], 0.1); EXPECT_DOUBLE_EQ(r.textHeights[1], 0.2); EXPECT_DOUBLE_EQ(r.textHeights[2], 0.3); EXPECT_DOUBLE_EQ(r.textHeights[3], 0); }},
      {{Line(645, "0.1 " + std::string(22, '1'))}, 1, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.textHeights[0], 0.1); EXPECT_DOUBLE_EQ(r.textHeights[1], 0); }},
      {{Line(646, "0")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.recognition39, 0); }},
      {{Line(646, "x")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.recognition39, 1); }},
      {{Line(695, "O0")}, 0, [](const ImageRecord&) {}},
      {{Line(692, "/no/such/font")}, 0, [](const ImageRecord&) {}},
      {{Line(680, "no")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.switch43, 0); }},
      {{Line(680, "y"), Line(680, "2")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.switch43, 0); }},
      {{Line(608, "x")}, 1, [](const ImageRecord&) {}},
      {{Line(750, "5")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.tiffCompression, 5); }},
      {{Line(750, "6")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.tiffCompression, 2); }},
      {{Line(798, ".BAK")}, 0, [](const ImageRecord& r) { EXPECT_STREQ(r.backupExtension, L".BAK"); }},
      {{Line(798, ".BACKUPFILES")}, 0, [](const ImageRecord& r) { EXPECT_STREQ(r.backupExtension, L".BACKUPFI"); }},
      {{Line(797, "7")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.activationQuality, 7); }},
      {{Line(797, "8")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.activationQuality, 3); }},
      {{Line(796, "fast")}, 0, [](const ImageRecord& r) { EXPECT_STREQ(r.keyword49, L"FAST"); }},
      {{Line(796, "fast"), Line(796, "slow")}, 1, [](const ImageRecord& r) { EXPECT_STREQ(r.keyword49, L"FAST"); }},
      {{Line(795, "90")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.value50, 90); }},
      {{Line(795, "59")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.value50, 60); }},
      {{Line(794, "1")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.switch51, 1); }},
      {{Line(794, "1"), Line(794, "2")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.switch51, 0); }},
      {{Line(802, "180")}, 0, [&](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.angle53, M_PI); }},
      {{Line(802, "45")}, 1, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.angle53, 0); }},
      {{Line(855, "0")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.scaleByFactor, 0); }},
      {{Line(855, "0"), Line(855, "5")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.scaleByFactor, 1); }},
      {{Line(855, "x")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.scaleByFactor, 0); }},  // no digits read as 0
      {{Line(856, "0")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.switch55, 0); }},
      {{Line(856, "3")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.switch55, 1); }},
      {{Line(857, "x")}, 1, [](const ImageRecord&) {}},
      {{Line(860, "0")}, 0, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.pixelLimit, 0); }},
      {{Line(860, "0"), Line(860, "-5")}, 1, [](const ImageRecord& r) { EXPECT_DOUBLE_EQ(r.pixelLimit, 973440000); }},
      {{Line(865, "Scans")}, 0, [](const ImageRecord& r) { EXPECT_STREQ(r.imageLayerName, L"Scans"); }},
      {{"OBSOLETE = 1"}, 1, [](const ImageRecord&) {}},
      {{Line(907, "yes")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.releaseOnImageEdit, 1); }},
      {{Line(907, "yes"), Line(907, "x")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.releaseOnImageEdit, 0); }},
      {{Line(908, "yes")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.noImageSave, 1); }},
      {{Line(908, "x")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.noImageSave, 0); }},
      {{Line(914, "yes")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.activateAfterAttach, 1); }},
      {{Line(914, "x")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.activateAfterAttach, 0); }},
      {{Line(917, "80")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.recognition64, 80); }},
      {{Line(917, "-1")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.recognition64, 100); }},
      {{Line(918, "20")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.recognition65, 20); }},
      {{Line(918, "20"), Line(918, "x")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.recognition65, 0); }},
      {{Line(919, "1")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.recognition66, 1); }},
      {{Line(919, "1"), Line(919, "2")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.recognition66, 0); }},
      {{Line(920, "0")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.recognition67, 0); }},
      {{Line(920, "0"), Line(920, "2")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.recognition67, 1); }},
      {{Line(921, readable.path())}, 0, [&](const ImageRecord& r) { EXPECT_EQ(jovhost::WideToUtf8(r.recognitionFile68), readable.path()); }},
      {{Line(921, "/no/such/file")}, 0, [](const ImageRecord& r) { EXPECT_STREQ(r.recognitionFile68, L""); }},
      {{Line(922, "/no/such/dictionary")}, 0, [](const ImageRecord&) {}},
      {{Line(926, "whatever")}, 0, [](const ImageRecord&) {}},
      {{Line(927, "no")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.switch71, 0); }},
      {{Line(927, "x")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.switch71, 0); }},
      {{Line(928, "yes")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.switch72, 1); }},
      {{Line(928, "x")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.switch72, 0); }},
      {{Line(1000, "3")}, 0, [](const ImageRecord&) { EXPECT_EQ(ConvertSetting73, 3); }},
      {{Line(1001, "Fills")}, 0, [](const ImageRecord&) { EXPECT_STREQ(HatchLayerName, L"Fills"); }},
      {{Line(1002, "Styles")}, 0, [](const ImageRecord&) { EXPECT_STREQ(LineStyleLayerName, L"Styles"); }},
      {{Line(969, "x")}, 1, [](const ImageRecord&) {}},
      {{Line(1021, "whatever")}, 0, [](const ImageRecord&) {}},
      {{Line(1025, "yes")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.switch78, 1); }},
      {{Line(1025, "x")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.switch78, 0); }},
      {{Line(1052, "yes")}, 0, [](const ImageRecord&) { EXPECT_EQ(RasterizeSwitch79, 1); }},
      {{Line(1052, "x")}, 1, [](const ImageRecord&) { EXPECT_EQ(RasterizeSwitch79, 0); }},
      {{Line(1161, "x")}, 1, [](const ImageRecord&) {}},
      {{Line(1162, "no")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.attachDrawingFolderImages, 0); }},
      {{Line(1162, "no"), Line(1162, "x")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.attachDrawingFolderImages, 1); }},
      {{Line(1176, "yes")}, 0, [](const ImageRecord& r) { EXPECT_EQ(r.hybridMode, 1); }},
      {{Line(1176, "x")}, 1, [](const ImageRecord& r) { EXPECT_EQ(r.hybridMode, 0); }},
      {{Line(1218, std::string(300, 'a'))}, 0, [](const ImageRecord& r) { EXPECT_EQ(std::wstring(r.text83), std::wstring(255, L'a')); }},
  };
  for (const KeyCase& c : cases) {
    const std::string printed = Read(c.lines);
    SCOPED_TRACE(c.lines.back());
    EXPECT_EQ(Count(printed, kBadLine), c.badLines) << printed;
    c.check(record_);
  }
}

TEST_F(ConfigFileTest, LineForms) {
  struct Case {
    std::string line;
    int badLines;
  };
  const std::vector<Case> cases = {
      {"REM a comment", 0},
      {"rem a comment", 0},
      {"  REM after blanks is no comment", 1},
      {"REMARK = 1", 1},
      {"", 0},
      {"   \t ", 0},
      {"no equals sign", 1},
      {"X = 1", 1},
      {"NOSUCHKEY = 1", 1},
      {Line(209, ""), 0},  // an empty value is passed over silently
      {"  output format = tif\r", 0},  // blanks inside the key, lower case, a Windows line end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Count(Read({c.line}), kBadLine), c.badLines) << c.line;
  }
  const std::string printed = Read({"NOSUCHKEY = some value"});
  EXPECT_EQ(printed, "Bad configuration line \"NOSUCHKEY = some value\": the line is ignored.\n");
}

TEST_F(ConfigFileTest, UnitDependentKeysFollowTheUnitsLine) {
  Read({Line(640, "2.54"), Line(445, "1")});
  EXPECT_DOUBLE_EQ(record_.recognition33, 2.54) << "read in inches before the units changed";
  Read({Line(445, "1"), Line(640, "2.54")});
  EXPECT_DOUBLE_EQ(record_.recognition33, 0.1) << "millimetres after them";
  EXPECT_EQ(record_.units, 2);
  EXPECT_DOUBLE_EQ(record_.unitsPerInch, 25.4);
  EXPECT_DOUBLE_EQ(record_.baseUnitsPerInch, 25.4);
}

TEST_F(ConfigFileTest, MetricPenTableAndPenLines) {
  Read({Line(445, "1"), jovhost::WideToUtf8(PromptText(666)) + "3 = 0.5", Line(484, "1")});
  EXPECT_EQ(record_.penTable[0].pen, 3);
  EXPECT_DOUBLE_EQ(record_.penTable[0].width, 0.5 / 25.4);
  EXPECT_EQ(record_.penTable[1].pen, 2) << "the second pen line: the yellow pen";
  EXPECT_DOUBLE_EQ(record_.penTable[1].width, 1 / 25.4);
  EXPECT_DOUBLE_EQ(record_.penTable[2].width, 0.75 / 25.4) << "the metric default of entry 2";

  EXPECT_EQ(Count(Read({Line(445, "-2")}), kBadLine), 1);
  EXPECT_EQ(record_.units, 2);
  EXPECT_DOUBLE_EQ(record_.unitsPerInch, 25.4);
  EXPECT_DOUBLE_EQ(record_.penTable[0].width, 0.25 / 25.4);

  const std::string pen = jovhost::WideToUtf8(PromptText(666));
  for (const std::string& bad : {pen + "0 = 1", pen + "256 = 1", pen + " = 1", pen + "4 = -1"}) {
    EXPECT_EQ(Count(Read({bad}), kBadLine), 1) << bad;
  }
}

TEST_F(ConfigFileTest, SeventeenthPenLineIsBad) {
  std::vector<std::string> lines(16, Line(483, "0.02"));
  EXPECT_EQ(Count(Read(lines), kBadLine), 0);
  lines.push_back(Line(489, "0.05"));
  EXPECT_EQ(Count(Read(lines), kBadLine), 1);
  for (const PenTableEntry& entry : record_.penTable) {
    EXPECT_EQ(entry.pen, 1);
    EXPECT_DOUBLE_EQ(entry.width, 0.02);
  }
}

TEST_F(ConfigFileTest, SheetCodesFollowTheUnits) {
  Read({Line(225, "A4")});
  EXPECT_EQ(record_.sheetCode, 0) << "A4 in an inch configuration becomes A";
  Read({Line(445, "1"), Line(225, "A")});
  EXPECT_EQ(record_.sheetCode, 5) << "A in a metric configuration becomes A4";
  Read({Line(445, "1"), Line(225, "254,127")});
  EXPECT_EQ(record_.sheetCode, -1);
  EXPECT_DOUBLE_EQ(record_.sheetSize[0], 10);
  EXPECT_DOUBLE_EQ(record_.sheetSize[1], 5);
  EXPECT_EQ(Count(Read({Line(445, "1"), Line(225, "Z")}), kBadLine), 1);
  EXPECT_EQ(record_.sheetCode, 5);
}

TEST_F(ConfigFileTest, SuffixList) {
  auto suffixes = [&] {
    std::vector<std::wstring> texts;
    for (wchar_t** text = record_.fileSuffixes; *text != nullptr; ++text) texts.push_back(*text);
    return texts;
  };
  Read({Line(443, "png tif jpg bmp gif tga psd")});
  EXPECT_EQ(suffixes(), std::vector<std::wstring>({L".png", L".tif", L".jpg", L".bmp", L".gif", L".tga", L".psd"}));
  EXPECT_STREQ(record_.inputExtension, L".png");
  Read({Line(443, "tif,  g4")});
  EXPECT_EQ(suffixes(), std::vector<std::wstring>({L".tif", L".g4"}));
  EXPECT_EQ(Count(Read({Line(443, "tif " + std::string(21, 'x') + " g4")}), kBadLine), 1);
  EXPECT_EQ(suffixes(), std::vector<std::wstring>({L".tif"}));
  Read({Line(443, "abcdefghij")});
  EXPECT_STREQ(record_.inputExtension, L".abcdefgh") << "cut to its field";
}

TEST_F(ConfigFileTest, CommandSwitchMakesACommandUnavailable) {
  EXPECT_EQ(Count(Read({Line(685, "jmove")}), kBadLine), 0);
  EXPECT_EQ(CommandTable[9].availability, 2);
  EXPECT_EQ(CommandTable[8].availability, 1);
  EXPECT_EQ(Count(Read({Line(685, "nosuchcommand")}), kBadLine), 1);
}

TEST_F(ConfigFileTest, LengthsInInches) {
  ImageRecord metric{};
  metric.units = 2;
  ImageRecord inch{};
  inch.units = 1;
  EXPECT_DOUBLE_EQ(ParseConfigLength(L"25.4mm", &metric), 1);
  EXPECT_DOUBLE_EQ(ParseConfigLength(L"0.5", &inch), 0.5);
  EXPECT_DOUBLE_EQ(ParseConfigLength(L"-3", &inch), 0);
  EXPECT_DOUBLE_EQ(ParseConfigLength(L"inf", &inch), 0);
  EXPECT_DOUBLE_EQ(ParseConfigLength(L"nan", &inch), 0);
  EXPECT_DOUBLE_EQ(ParseConfigLength(L"x", &inch), 0);
}

}  // namespace

namespace {

TEST_F(ConfigFileTest, ShippedConfigurationReadsCleanly) {
  std::FILE* file = std::fopen(JOV_SUPPORT_DIR "/jovrast.cfg", "rb");
  ASSERT_NE(file, nullptr);
  FreeFileSuffixes(record_.fileSuffixes);
  record_ = ImageRecord{};
  ASSERT_EQ(SetConfigDefaults(&record_, FormatExtensionKeywords), 1);
  TranscriptCapture capture;
  EXPECT_EQ(ReadConfigLines(&record_, file), 1);
  std::fclose(file);
  EXPECT_EQ(capture.take(), "");
  EXPECT_EQ(record_.imageColor, 1);
  EXPECT_EQ(record_.highlightColor, 3);
  EXPECT_STREQ(record_.inputExtension, L".tif");
}

}  // namespace

}  // namespace frame_config_file_test
