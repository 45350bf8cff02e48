// The parameter dialogs run against the shipped "mova.dcl", with the user's actions answered from
// queued dialog answers, as a script gives them.
#include "frame/dcl_dialogs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "frame/image_record.h"
#include "fuzz/dcl_file_input.h"
#include "frame_fixtures.h"
#include "platform/host/editor/dcl_file.h"
#include "platform/host/editor/file_search.h"
#include "platform/host/editor/script_answers.h"
#include "tests/support/fuzz_corpus.h"
#include "tests/support/temp_file.h"

namespace frame_dcl_dialogs_test {

namespace {

std::string ReadShippedDcl() {
  std::ifstream in(std::string(JOV_SUPPORT_DIR) + "/mova.dcl", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class DclDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    jovhost::SetSupportPath({JOV_SUPPORT_DIR});
    static const int loaded = LoadDclFile();
    ASSERT_EQ(loaded, 1);
    CurrentImageRecord = &DefaultImageRecord;
    DefaultImageRecord.units = 2;
    for (int i = 0; i < kPenTableSize; ++i) DefaultImageRecord.penTable[i] = {i + 1, 0.01 * (i + 1)};
    ConversionSettings = {};
    RasterizeSettings = {};
    ContourElevationSettings = {};
    jovhost::ClearAnswers();
    transcript_.take();
  }
  void TearDown() override {
    EXPECT_TRUE(jovhost::PendingAnswers().empty()) << "answers left unused";
    jovhost::ClearAnswers();
  }
  static void Answer(const wchar_t* answer) { jovhost::QueueAnswer("dialog", answer); }
  static void AnswerBox(const wchar_t* answer) { jovhost::QueueAnswer("msgbox", answer); }

  TranscriptCapture transcript_;
};

TEST(DclReader, ShippedFileHoldsEveryDialogWithItsKeys) {
  jovhost::DclFile file;
  std::string error;
  ASSERT_TRUE(jovhost::ParseDcl(ReadShippedDcl(), file, error)) << error;
  const struct {
    const wchar_t* dialog;
    std::vector<const wchar_t*> keys;
  } expected[] = {
      {L"cinfo", {L"b_elev", L"c_int", L"accept", L"cancel"}},
      {L"rasterconvert",
       {L"cad", L"contour", L"rectify_box", L"advanced", L"contour_settings",
        L"polyline_spline_smooth", L"smoothSettings", L"ortho", L"none", L"ref", L"reference",
        L"line_widths", L"by_width", L"arrowheads", L"linestyle", L"linear", L"save_raster",
        L"size_table", L"gapjump", L"gappick", L"polyline", L"spline", L"smooth_indx",
        L"sliderNumElements", L"elevation", L"accept", L"cancel"}},
      {L"rastersmooth",
       {L"fixed", L"table", L"average", L"box", L"pick", L"fwidth", L"user_option", L"size_table",
        L"smooth_indx", L"sliderNumElements", L"accept"}},
      {L"edgeconvert", {L"polyline", L"spline", L"smooth_indx", L"elevation", L"accept"}},
      {L"pensize_table",
       {L"default_width", L"width_guide", L"width_select", L"p_width", L"color_number",
        L"show_image_color", L"accept", L"cancel"}},
      {L"rasterize",
       {L"table", L"fixed", L"size_table", L"user_option", L"dtext_shx_checkbox",
        L"ttf_linewidth_checkbox", L"save_vector", L"fwidth", L"box", L"pick", L"accept"}},
      {L"Rcolordialog",
       {L"color_edit", L"color_image", L"hiside", L"loside", L"001", L"009", L"250", L"255",
        L"invalid", L"accept", L"cancel"}},
      {L"Hcolordialog", {L"color_edit", L"hiside", L"loside", L"005", L"accept"}},
      {L"textTrain", {L"toggleCharacters", L"listSearchOrient", L"accept"}},
  };
  for (const auto& dialog : expected) {
    const jovhost::DclDialog* found = file.find(dialog.dialog);
    ASSERT_NE(found, nullptr) << std::string(dialog.dialog, dialog.dialog + wcslen(dialog.dialog));
    for (const wchar_t* key : dialog.keys) EXPECT_GE(found->find(key), 0);
  }
  const jovhost::DclDialog* picker = file.find(L"Rcolordialog");
  EXPECT_EQ(picker->tiles[picker->find(L"252")].attributes.at(L"color"), L"252");
}

TEST(DclReader, MalformedTextIsRefusedWithItsLine) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"a : dialog { : button { key = \"x\"; }", "line 1"},       // '}' missing
      {"a : dialog {\n key = \"open;\n}", "line 2"},             // text runs past its line
      {"a : dialog { /* no end", "line 1"},                       // comment without end
      {"a : dialog {\n\n key = ; }", "line 3"},                   // value missing
      {"a dialog { }", "line 1"},                                  // ':' missing
      {"a : dialog { # }", "line 1"},                              // stray character
      {"a : dialog { key = \"x\" }", "line 1"},                   // ';' missing
  };
  for (const auto& item : cases) {
    jovhost::DclFile file;
    file.dialogs.emplace_back();
    std::string error;
    EXPECT_FALSE(jovhost::ParseDcl(item.text, file, error)) << item.text;
    EXPECT_TRUE(Contains(error, item.line)) << item.text << " -> " << error;
    EXPECT_EQ(file.dialogs.size(), 1u) << "a refused text changes nothing";
  }
  std::string deep = "a : dialog {";
  for (int i = 0; i < 10000; ++i) deep += ": row {";
  jovhost::DclFile file;
  std::string error;
  EXPECT_FALSE(jovhost::ParseDcl(deep, file, error));
  EXPECT_TRUE(Contains(error, "nested")) << error;
}

TEST(DclReader, ReplaysTheFuzzCorpus) { ReplayFuzzCorpus("dcl_file", ReadDclInput); }

TEST_F(DclDialogs, MissingFileOrDialogIsReportedAndAnswersZero) {
  const int loadedId = DclFileId;
  jovhost::SetSupportPath({});
  EXPECT_EQ(LoadDclFile(), 0);
  EXPECT_TRUE(Contains(transcript_.take(), "[failure] Cannot load the dialog file mova.dcl"));
  EXPECT_EQ(DclFileId, loadedId);

  DclFileId = -7;
  int result = 5;
  EXPECT_EQ(RunContourInfoDialog(), 0);
  EXPECT_EQ(RunColorDialog(3, nullptr, &result, 1), 0);
  EXPECT_EQ(result, 0);
  const std::string text = transcript_.take();
  EXPECT_TRUE(Contains(text, "[failure] Cannot open the dialog \"cinfo\"\n")) << text;
  EXPECT_TRUE(Contains(text, "[failure] Cannot open the dialog \"Hcolordialog\"\n")) << text;
  DclFileId = loadedId;
}

TEST_F(DclDialogs, ContourInfoWritesItsValuesOnlyOnOk) {
  ContourElevationSettings = {12.345, 2.5};
  Answer(L"cinfo ?b_elev ?c_int ok");
  EXPECT_EQ(RunContourInfoDialog(), 1);
  EXPECT_EQ(ContourElevationSettings.baseElevation, 12.345) << "untouched values stay exact";
  EXPECT_EQ(ContourElevationSettings.contourInterval, 2.5);
  std::string text = transcript_.take();
  EXPECT_TRUE(Contains(text, "b_elev = \"12.35\"")) << text;
  EXPECT_TRUE(Contains(text, "c_int = \"2.50\""));

  Answer(L"cinfo b_elev=-4.125 c_int=7 cancel");
  EXPECT_EQ(RunContourInfoDialog(), 0);
  EXPECT_EQ(ContourElevationSettings.baseElevation, 12.345);

  Answer(L"cinfo b_elev=-4.25 ?b_elev c_int=7 ok");
  EXPECT_EQ(RunContourInfoDialog(), 1);
  EXPECT_EQ(ContourElevationSettings.baseElevation, -4.25);
  EXPECT_EQ(ContourElevationSettings.contourInterval, 7);
  EXPECT_TRUE(Contains(transcript_.take(), "b_elev = \"-4.25\""));
}

TEST(DclNumbers, OnlyPlainNumbersAreWidths) {
  const struct {
    const wchar_t* text;
    double value;
  } cases[] = {{L"1.5", 1.5}, {L".25", 0.25}, {L"3", 3}, {L"-1", 0}, {L"1e2", 0},
               {L" 2", 0},    {L"1.2.3", 0},  {L"", 0},  {L"+4", 0}};
  for (const auto& item : cases) EXPECT_EQ(NumberValue(item.text), item.value);
  EXPECT_EQ(NumberValue(nullptr), 0);
}

TEST_F(DclDialogs, ColorPickerTakesNumbersWordsCellsAndSwatches) {
  const struct {
    const wchar_t* answer;
    int color;
  } cases[] = {
      {L"Rcolordialog color_edit=red ok", 1},
      {L"Rcolordialog color_edit=ReD ok", 1},
      {L"Rcolordialog color_edit=0 ok", 0},
      {L"Rcolordialog color_edit=255 ok", 255},
      {L"Rcolordialog hiside@0,0 ok", 18},
      {L"Rcolordialog loside@0,0 ok", 11},
      {L"Rcolordialog hiside@383,79 ok", 240},
      {L"Rcolordialog loside@383,79 ok", 249},
      {L"Rcolordialog hiside@16,16 ok", 26},
      {L"Hcolordialog 252 ok", 252},
      {L"Hcolordialog 003 ok", 3},
  };
  for (const auto& item : cases) {
    Answer(item.answer);
    int chosen = -1, result = -1;
    EXPECT_EQ(RunColorDialog(40, &chosen, &result, item.answer[0] == L'H'), 1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(chosen, item.color) << std::string(item.answer, item.answer + wcslen(item.answer));
  }
}

TEST_F(DclDialogs, ColorPickerRefusesOtherTextAndShowsTheColour) {
  AnswerBox(L"ok");
  AnswerBox(L"ok");
  Answer(L"Rcolordialog ?color_edit ?color_image color_edit=256 ?color_edit color_edit=-3 "
         L"?color_edit hiside@0,0 ?color_edit ?color_image ok");
  int chosen = -1, result = -1;
  EXPECT_EQ(RunColorDialog(5, &chosen, &result, 0), 1);
  EXPECT_EQ(chosen, 18);
  const std::string text = transcript_.take();
  EXPECT_TRUE(Contains(text, "color_edit = \"Blue\" (focus, selected)")) << text;
  EXPECT_TRUE(Contains(text, "color_image image 32x16, colour at 16,8: 5")) << text;
  EXPECT_EQ(Count(text, "Give a colour number from 0 to 255"), 2);
  EXPECT_TRUE(Contains(text, "color_edit = \"18\"")) << text;
  EXPECT_TRUE(Contains(text, "colour at 16,8: 18")) << text;

  Answer(L"Rcolordialog color_edit=cyan cancel");
  chosen = -1;
  EXPECT_EQ(RunColorDialog(5, &chosen, &result, 0), 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(chosen, -1) << "a cancel writes no colour";
}

TEST_F(DclDialogs, PenSizeTableRefusesBadWidthsAndKeepsEditsOnlyOnOk) {
  // rasterconvert with colour by width on opens the table; the table's OK reaches the record only
  // through the conversion dialog's OK.
  ConversionSettings.colorByWidth = 1;
  for (int i = 0; i < 4; ++i) AnswerBox(L"ok");
  Answer(L"rasterconvert size_table ok");
  Answer(L"pensize_table ?default_width ?width_guide width_select=2 ?p_width p_width=-1 ?p_width "
         L"p_width=1e2 p_width=0 color_number=300 ?color_number p_width=0.5 color_number=12 "
         L"?width_select ?show_image_color ok");
  double width = 0;
  EXPECT_EQ(RunRasterConvertDialog(0, &width, 0), 1);
  EXPECT_NEAR(DefaultImageRecord.penTable[2].width, 0.5 / 25.4, 1e-12);
  EXPECT_EQ(DefaultImageRecord.penTable[2].pen, 12);
  EXPECT_EQ(DefaultImageRecord.penTable[1].pen, 2);
  const std::string text = transcript_.take();
  EXPECT_TRUE(Contains(text, "default_width = \"")) << text;
  EXPECT_TRUE(Contains(text, "(disabled)")) << "client data 0 disables the default width";
  EXPECT_TRUE(Contains(text, "width_guide = \"Widths in millimetres\""));
  // The stored 0.03 inch shown in millimetres, again after each refused width.
  EXPECT_EQ(Count(text, "p_width = \"0.762\""), 2) << text;
  EXPECT_EQ(Count(text, "The value is not valid."), 4);
  EXPECT_TRUE(Contains(text, "color_number = \"3\""));
  EXPECT_TRUE(Contains(text, "2:  3  pen  12     0.500")) << text;
  EXPECT_TRUE(Contains(text, "0:  1  Red         0.254")) << text;
  EXPECT_TRUE(Contains(text, "show_image_color image 32x16, colour at 16,8: 12"));

  Answer(L"rasterconvert size_table cancel");
  Answer(L"pensize_table width_select=0 p_width=9 ok");
  EXPECT_EQ(RunRasterConvertDialog(0, &width, 0), 0);
  EXPECT_NEAR(DefaultImageRecord.penTable[0].width, 0.01, 1e-12) << "cancel keeps the record";
}

TEST_F(DclDialogs, SmoothingSliderClampsAndChangesOnlyWhenReleased) {
  ConversionSettings.smoothingLevel = 2;
  ConversionSettings.mode = 1;
  Answer(L"rastersmooth ?smooth_indx sliderNumElements~14 ?smooth_indx ?sliderNumElements "
         L"sliderNumElements~-5 ?smooth_indx ok");
  double width = 0.2;
  EXPECT_EQ(RunRasterConvertDialog(1, &width, 0), 1);
  EXPECT_EQ(ConversionSettings.smoothingLevel, 2) << "dragging changes no working value";
  std::string text = transcript_.take();
  EXPECT_TRUE(Contains(text, "smooth_indx = \"8\"")) << text;
  EXPECT_TRUE(Contains(text, "smooth_indx = \"9\""));
  EXPECT_TRUE(Contains(text, "sliderNumElements = \"9\""));
  EXPECT_TRUE(Contains(text, "smooth_indx = \"1\""));

  AnswerBox(L"ok");
  Answer(L"rastersmooth sliderNumElements=3 smooth_indx=12 ?smooth_indx ok");
  EXPECT_EQ(RunRasterConvertDialog(1, &width, 0), 1);
  EXPECT_EQ(ConversionSettings.smoothingLevel, 2) << "a refused index reverts to the stored level";
  EXPECT_TRUE(Contains(transcript_.take(), "smooth_indx = \"8\""));

  Answer(L"rastersmooth sliderNumElements=3 ok");
  EXPECT_EQ(RunRasterConvertDialog(1, &width, 0), 1);
  EXPECT_EQ(ConversionSettings.smoothingLevel, 7);
}

TEST_F(DclDialogs, MeasuringButtonEndsTheDialogAndTheReopeningKeepsWorkingValues) {
  ConversionSettings.mode = 1;
  ConversionSettings.widthMode = 1;
  ConversionSettings.elevation = 5;
  double width = 0.2;
  Answer(L"rastersmooth ?table ?size_table elevation=9 box");
  EXPECT_EQ(RunRasterConvertDialog(1, &width, 0), kDialogMeasureBox);
  EXPECT_EQ(ConversionSettings.widthModeChosen, 0) << "set at once";
  EXPECT_EQ(ConversionSettings.elevation, 5) << "the rest waits for OK";
  width = 0.75;  // the measured width
  Answer(L"rastersmooth ?fixed ?fwidth ?user_option ok");
  EXPECT_EQ(RunRasterConvertDialog(1, &width, 2), 1);
  const std::string text = transcript_.take();
  EXPECT_TRUE(Contains(text, "table = \"1\"")) << text;
  EXPECT_TRUE(Contains(text, "fixed = \"1\"")) << text;
  EXPECT_TRUE(Contains(text, "size_table = \"\"\n")) << "the pen table is open in contour mode";
  EXPECT_TRUE(Contains(text, "fwidth = \"0.750\""));
  EXPECT_EQ(ConversionSettings.widthMode, 0);
  EXPECT_EQ(ConversionSettings.elevation, 9) << "kept across the measurement";
  EXPECT_EQ(width, 0.75);
  EXPECT_TRUE(Contains(text, "-> 16"));

  // A refused fixed width leaves the last good one.
  AnswerBox(L"ok");
  Answer(L"rastersmooth fwidth=-2 ?fwidth pick");
  EXPECT_EQ(RunRasterConvertDialog(1, &width, 0), kDialogMeasureRasterLine);
  EXPECT_TRUE(Contains(transcript_.take(), "fwidth = \"0.750\""));
}

TEST_F(DclDialogs, GapJumpAndReferenceDirectionsEndWithTheirCodes) {
  ConversionSettings.gapJump = 18;
  ConversionSettings.referenceCount = 4;
  ConversionSettings.snapMode = 2;
  double width = 0;
  Answer(L"rasterconvert ?reference ?gapjump arrowheads linear=yes gappick");
  EXPECT_EQ(RunRasterConvertDialog(0, &width, 0), kDialogMeasureGapJump);
  ConversionSettings.gapJump = 30;  // measured by the command
  Answer(L"rasterconvert ?gapjump ?arrowheads ref");
  EXPECT_EQ(RunRasterConvertDialog(0, &width, 1), kDialogReferenceDirections);
  EXPECT_EQ(ConversionSettings.referenceCount, 0) << "reset at once";
  Answer(L"rasterconvert ortho ?reference cancel");
  EXPECT_EQ(RunRasterConvertDialog(0, &width, 2), 0);
  EXPECT_EQ(ConversionSettings.snapMode, 2) << "a cancel keeps the settings";
  EXPECT_EQ(ConversionSettings.junctionCleanup, 0);
  Answer(L"rasterconvert arrowheads gapjump=12.5 ?gapjump contour ?advanced ok");
  EXPECT_EQ(RunRasterConvertDialog(0, &width, 2), 1);
  EXPECT_EQ(ConversionSettings.gapJump, 12);
  EXPECT_EQ(ConversionSettings.mode, 1);
  EXPECT_EQ(ConversionSettings.linear, 0);
  const std::string text = transcript_.take();
  EXPECT_TRUE(Contains(text, "reference = \"\"\n")) << text;  // enabled with snap mode 2
  EXPECT_TRUE(Contains(text, "gapjump = \"18.000\""));
  EXPECT_TRUE(Contains(text, "gapjump = \"30.000\""));
  EXPECT_TRUE(Contains(text, "arrowheads = \"1\"")) << "working values kept across openings";
  EXPECT_TRUE(Contains(text, "reference = \"\" (disabled)"));
  EXPECT_TRUE(Contains(text, "gapjump = \"12.000\""));
  EXPECT_TRUE(Contains(text, "advanced = \"\" (disabled)"));
}

TEST_F(DclDialogs, RasterizeWritesSwitchesOnOkAndAlwaysHandsBackTheWidth) {
  RasterizeSettings = {1, 0, 1, 0};
  double width = 0.3;
  Answer(L"rasterize ?size_table ?user_option fixed fwidth=0.6 save_vector dtext_shx_checkbox "
         L"size_table cancel");
  Answer(L"pensize_table ?default_width default_width=1.5 ok");
  EXPECT_EQ(RunRasterizeDialog(&width), 0);
  EXPECT_EQ(width, 0.6);
  EXPECT_EQ(RasterizeSettings.saveVectors, 0);
  std::string text = transcript_.take();
  EXPECT_TRUE(Contains(text, "user_option = \"\" (disabled)")) << text;
  EXPECT_TRUE(Contains(text, "size_table is disabled")) << "fixed disabled the table";
  EXPECT_FALSE(Contains(text, "[dialog pensize_table]"));
  jovhost::ClearAnswers();  // the table's answer was never asked for

  Answer(L"rasterize table size_table ttf_linewidth_checkbox save_vector ok");
  Answer(L"pensize_table ?default_width default_width=x ok");
  EXPECT_EQ(RunRasterizeDialog(&width), 1);
  EXPECT_EQ(RasterizeSettings.widthMode, 1);
  EXPECT_EQ(RasterizeSettings.saveVectors, 1);
  EXPECT_EQ(RasterizeSettings.trueTypeLineWidth, 0);
  EXPECT_EQ(ConversionSettings.widthModeChosen, -1);
  text = transcript_.take();
  EXPECT_TRUE(Contains(text, "default_width = \"0.600\"\n")) << text;

  Answer(L"rasterize box");
  EXPECT_EQ(RunRasterizeDialog(&width), kDialogMeasureBox);
  EXPECT_EQ(ConversionSettings.widthModeChosen, 0);
  Answer(L"rasterize ?fixed !0");
  EXPECT_EQ(RunRasterizeDialog(&width), 0);
  EXPECT_TRUE(Contains(transcript_.take(), "fixed = \"1\"")) << "a measurement opens with fixed";
}

// The host's side: how scripted actions reach the tiles, and answers that do not fit.
TEST_F(DclDialogs, HostRunsScriptedActionsAsAUserWould) {
  TempFile dcl(".dcl");
  {
    std::ofstream out(dcl.path());
    out << "t : dialog { : column { key = \"group\"; : radio_button { key = \"a\"; value = \"1\"; }"
           " : radio_button { key = \"b\"; } } : toggle { key = \"flag\"; }"
           " : image { key = \"huge\"; width = 1e300; height = -5; } ok_cancel; }"
           " other : dialog { ok_cancel; }";
  }
  const std::wstring path(dcl.path().begin(), dcl.path().end());
  int id = 0;
  ASSERT_EQ(zds_load_dialog(path.c_str(), &id), RTNORM);
  const auto run = [id](const wchar_t* answer) {
    if (answer != nullptr) jovhost::QueueAnswer("dialog", answer);
    zds_hdlg dialog = nullptr;
    EXPECT_EQ(zds_new_dialog(L"t", id, nullptr, &dialog), RTNORM);
    short width = 0, height = 0;
    EXPECT_EQ(zds_dimensions_tile(dialog, L"huge", &width, &height), RTNORM);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 1);
    int status = -1;
    EXPECT_EQ(zds_start_dialog(dialog, &status), RTNORM);
    return status;
  };
  EXPECT_EQ(run(L"t b ?a ?b flag ?flag flag ?flag ok"), 1);
  std::string text = transcript_.take();
  EXPECT_TRUE(Contains(text, "a = \"0\"")) << text;
  EXPECT_TRUE(Contains(text, "b = \"1\""));
  EXPECT_TRUE(Contains(text, "flag = \"1\""));
  EXPECT_TRUE(Contains(text, "flag = \"0\""));
  EXPECT_TRUE(Contains(text, "-> 1"));

  const struct {
    const wchar_t* answer;
    int status;
    const char* note;
  } cases[] = {
      {nullptr, 0, "no answer: cancel"},
      {L"other ok", 0, "the answer is for \"other\": cancel"},
      // The name may be left out, as other dialogs' answers leave it out; a word that names no
      // dialog of the file is then a tile's.
      {L"b ?b ok", 1, "b = \"1\""},
      {L"elsewhere ok", 1, "no tile \"elsewhere\""},
      {L"t flag", 0, "left open: cancel"},
      {L"t !48 flag", 48, "ended before: flag"},
      {L"t nothing cancel", 0, "no tile \"nothing\""},
      {L"t huge@x ok", 1, "a click needs X,Y"},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(run(item.answer), item.status);
    text = transcript_.take();
    EXPECT_TRUE(Contains(text, item.note)) << text;
  }
  EXPECT_EQ(zds_unload_dialog(id), RTNORM);
  zds_hdlg dialog = nullptr;
  EXPECT_EQ(zds_new_dialog(L"t", id, nullptr, &dialog), RTERROR);
}

}  // namespace

}  // namespace frame_dcl_dialogs_test
