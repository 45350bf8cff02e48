/*
 * Checks the text that the raster edit trace writes, by running calls in forked children and
 * reading the resulting file back in the parent. A child points the DOVUVARO environment variable
 * at a temporary path, makes its calls and exits, and only then does the parent read the file. The
 * header carries the current time, so it is matched by a pattern and cut off or replaced before
 * the rest is compared exactly. Most of the coverage comes from a table of records and codes
 * compared with stored golden files; the remaining tests pin down when the trace switches on, when
 * it writes a header and how it escapes names.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "raster/rastedit/redit_trace.h"
#include "tests/support/temp_file.h"

namespace rastedit_trace_test {

namespace {

// The trace's switch and header are per process, so every scenario runs in a child process of
// its own, started over as a fresh process (the parent may have decided the switch already).
void InChildProcess(const std::function<void()>& body) {
  // Anything still sitting in stdio buffers would be copied into the child by the fork and printed
  // twice, so the buffers are emptied first.
  std::fflush(nullptr);
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The child inherits the parent's memory, including a switch already decided or a header
    // already noted, so that state is reset before the body runs.
    ReditTraceStartOver();
    body();
    // _exit does not flush stdio, so output the body left buffered would be lost without this
    // flush.
    std::fflush(nullptr);
    // Leaves without running exit handlers or static destructors, and keeps the child from
    // returning into the test runner and running the remaining tests a second time. The status is
    // 0 once the body returns; the bodies contain no assertions, and the parent judges by the
    // trace file.
    _exit(0);
  }
  int status = 0;
  // Waiting here also orders the work: when this function returns normally the child has ended, so
  // the file holds all it wrote.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A body that crashes ends the child by a signal, which makes WIFEXITED false. As a fatal
  // assertion in a helper, a failure leaves only this function, and the calling test goes on.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A file that is missing or cannot be opened gives an empty string. Binary mode keeps line ends as
// they are on disk, so comparisons are byte for byte.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Checks the shape of the date, not its value. The day may be padded with a blank, as in " 7", and
// the seconds may reach 60 for a leap second. The leading newline and the blank line at the end
// belong to the header, so removing a match leaves only the records.
const std::regex kHeader(
    "\n// This trace created (Mon|Tue|Wed|Thu|Fri|Sat|Sun) "
    "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9] "
    "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\n\n");

// The trace text after the one header it must start with.
std::string AfterHeader(const std::string& text) {
  // match_continuous ties the match to the first character; without it a header further down would
  // be accepted and the text before it silently dropped. Only the first header is removed, so a
  // second one stays in the result and fails an exact comparison. With no header the whole text is
  // returned, so the caller's comparison can show it.
  std::smatch match;
  if (!std::regex_search(text, match, kHeader, std::regex_constants::match_continuous)) {
    ADD_FAILURE() << "no header at the start of:\n" << text;
    return text;
  }
  return match.suffix();
}

int CountHeaders(const std::string& text) {
  return int(std::distance(std::sregex_iterator(text.begin(), text.end(), kHeader),
                           std::sregex_iterator()));
}

// The final 1 overwrites an earlier value, which lets one child switch paths midway. It is called
// only inside child bodies, so the parent's environment stays unchanged.
void TraceTo(const std::string& path) { setenv("DOVUVARO", path.c_str(), 1); }

// Fixtures with a distinct value in every field.
geoPoint triangle[3] = {{1.5, 2.25}, {10, 20}, {-3, 4.125}};
// The points are the shared triangle whatever the count, so Poly(0) is an empty polyline whose
// pointer is still not null.
geoPolyline Poly(int count) { return {{0, 0, 0, 0}, count, 1, triangle}; }
int Callback(std::uint32_t) { return 0; }
int SaveCallback(int, char**) { return 0; }
void ColorCallback(std::int32_t, std::int32_t) {}
void AnyCallback() {}

// The handle is untyped so that records of different kinds fit in one list. The code alone says
// how it is read, so the two must agree. The record is not owned and must outlive the call.
struct Call {
  std::int32_t code;
  const void* handle;
};

// The name is also the stem of the golden file: "load" is compared with trace/load.txt. The calls
// go into one trace in the order listed.
struct GoldenCase {
  const char* name;
  std::vector<Call> calls;
};

// The records are static because the returned calls keep their addresses; automatic variables
// would be gone by the time a child reads them. A forked child sees the same contents at the same
// addresses.
std::vector<GoldenCase> GoldenCases() {
  static reditLoad load{"C:\\scans\\a b\\page.tif", 0.5, 10, 300, 200, Callback};
  // The plain variants hold null pointers and mostly zeros, to set beside the filled record of the
  // same kind.
  static reditLoad loadPlain{"page.rlc", 0, 0, 0, 0, nullptr};
  static reditSave save{"d:\\out\\page.tif", -1.5707963267948966, 6, SaveCallback};
  static reditSave savePlain{"page.tif", 0, 10, nullptr};
  static reditWindow window{{1, 2, 300.5, 400.25}};
  static reditPolygon polygon{Poly(3)};
  static reditPolygon emptyPolygon{Poly(0)};
  static reditMove move{{1, 2}, {3.5, 4.5}, 1};
  static reditPaste paste{"PasteBuffer", {12, 34}, 10, 300, 400};
  static reditLine line{{1, 2, 3, 4}, {9, 9, 9, 9}, 5};
  static reditCopy copy{{5, 6}, {7, 8}};
  static reditCut cut{"c:\\tmp\\cut.tif", {10, 20, 30, 40}, 22};
  static reditArc arc{{{100, 200, 50}, 0.25, 3.141592653589793}, {}, 3};
  static reditRotate rotate{0.7853981633974483, {50, 60}, 0};
  static reditCircle circle{{70, 80, 90}, {}, 2};
  static reditSpeckle speckle{4.5, 6.25, 1};
  static reditScale scale{2, 0.5, {11, 12}, 1};
  static reditCrop crop{{0, 0, 99, 199}};
  static reditFlip flip{2};
  static reditCanvas canvas{640, 480};
  static reditStatus status{};
  static reditFunction function{};
  static reditColor color{1, 2, 3, ColorCallback};
  static reditColor colorPlain{-1, 7, -1, nullptr};
  static reditZoom zoom{{0, 0, 1000, 800}, 600, 750, 10, 20};
  static reditPLine pline{Poly(3), 4};
  static reditCreate create{2500, 1700, 200, 300};
  static reditDeskew deskew{0.0174532925199433, {1200, 900}};
  static reditSaveSelection saveSelection{"x\\sel.tif", 10};
  static reditScaleSelection scaleSelection{{5, 6, 700, 800},  2, 3, 400, 300, 1000, 2000, 1,
                                            1.5707963267948966};
  static reditZoomSelection zoomSelection{150, 100, nullptr};
  static reditDefaults defaults{240, 260};
  static reditCurRastLayer layer{3};
  static reditLayerVisible visible{0, 2};
  static reditLayerColor layerColor{5, 6, 1};
  static reditLayerInsert insert{4, 0.03937, {1000.5, -20.25}};
  static reditRotateAll rotateAll{-0.5, {3, 4}};
  static reditConvert convert{0.5, 1, 0.25, 0, 1, nullptr, 1, 1, 2, 3, 1, 30, Poly(3)};
  static reditResize resize{3000, 2000, {-10, 15}};
  static reditTurn turn{4.71238898038469};
  static reditMirror mirror{1.25, {7, 8}, 1};
  static reditPoint point{{123.5, 456.75}, 3};
  static reditSnap snap{{10, 20}, 15, 8, 0.5, {}, 4};
  static reditBounds bounds{};
  static reditRectArray rectArray{3, 4, 100.5, -50.25};
  static reditPolarArray polarArray{6, {500, 600}, {550, 650}, 1.0471975511965976, 1};
  static reditCrossing crossing{{1, 2, 3, 4}};
  static reditPCrossing pcrossing{Poly(3)};
  static reditTextLine textLine{{10, 20, 300, 40}, 8, 64};
  static reditTextWindow textWindow{{11, 21, 301, 41}, 9, 65};
  // These are writable arrays because the record takes char pointers, which string literals do not
  // convert to. The second string holds three characters, with a single backslash in the middle.
  static char first[] = "O0";
  static char second[] = "l\\1";
  static char* ambiguous[] = {first, second};
  static reditTextConvert textConvert{60.5, 1.25,        75, ambiguous, 2,  AnyCallback, 1, 1, 3, 6,
                                      120,  AnyCallback, 0,  40,        90, AnyCallback, 1};
  static reditTextConvert textConvertPlain{0, 0, 0,       nullptr, 0, nullptr, 0,       0, 0,
                                           0, 0, nullptr, 1,       0, 0,       nullptr, 0};
  static double widths[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  static reditContour contour{12.5, widths, 3, 2.5, 1, 0, 1, nullptr, 1, 'm'};
  // This record points at another one, so convert has to be declared before it and be static as
  // well.
  static reditEdge edge{2, &convert};
  static reditLayerStatus layerStatus{2000, 1500, 300, 200, 12.5, -7.25, 0.0254, 1};
  static reditLayerZoom layerZoom{{0, 0, 640, 480}, 480, 640, 3, 4, 2};
  static reditTextTrain textTrain{2, nullptr, 5, nullptr, nullptr};
  static std::int16_t orientations[3] = {0, 90, -90};
  static reditICRInit icrInit{orientations, 3};
  static char fontFile[] = "c:\\fonts\\train.fnt";
  static reditICROpen icrOpen{1, fontFile, -1, 0, 0};
  static reditICRTrain icrTrain{4, 0};
  static reditICRSave icrSave{fontFile, 4, 77};
  static reditICRClose icrClose{4};
  static char dictionary0[] = "d:\\dict\\words.dic";
  static char dictionary1[] = "local.dic";
  static char* dictionaries[] = {dictionary0, dictionary1};
  static std::int32_t dictionaryErrors[] = {0, 1};
  static char similar[] = "e:\\sim.txt";
  static reditTextWordInit wordInit{2, dictionaries, dictionaryErrors, 1, similar};
  static reditTextWordInit wordInitPlain{0, nullptr, nullptr, -1, nullptr};
  static reditTextWordSave wordSave{321};
  static char touchConfig[] = "c:\\touch.cfg";
  static reditTextTouchInit touchInit{touchConfig, nullptr};
  static reditRowWords row{5, nullptr};
  static geoPoint warpSource[2] = {{10, 20}, {30, 40}};
  static geoPoint warpDest[2] = {{11, 21}, {31.5, 41.5}};
  static reditWarp warp{1, 2, warpSource, warpDest};
  static reditClean clean{31};
  static reditResetDPI resetDpi{300, 150};

  // These 29 codes share one trace. They get a real record of another kind rather than null, so a
  // mistaken read would have distinctive values to print.
  std::vector<Call> noRecord;
  for (int code : {4,  16, 17, 19, 25, 26, 27, 28, 31, 32, 34,  36,  37,  39, 42,
                   44, 45, 47, 51, 52, 62, 67, 68, 69, 79, 104, 105, 111, 112})
    noRecord.push_back({code, &point});  // a record given to these is not read
  // One record can serve several codes, as window and point do, to show what depends on the code
  // alone. A new row needs a golden file of the same name.
  return {
      {"load", {{REDIT_LOAD, &load}, {REDIT_LOAD, &loadPlain}}},
      {"save", {{REDIT_SAVE, &save}, {REDIT_SAVE, &savePlain}}},
      {"window", {{REDIT_WINDOW, &window}, {REDIT_OUTSIDE_WINDOW, &window}}},
      {"no_record", noRecord},
      {"polygon", {{REDIT_POLYGON, &polygon}, {REDIT_FONT, &emptyPolygon}}},
      {"move", {{REDIT_MOVE, &move}}},
      {"paste", {{REDIT_PASTE, &paste}}},
      {"line", {{REDIT_LINE, &line}}},
      {"copy", {{REDIT_COPY, &copy}}},
      {"cut", {{REDIT_CUT, &cut}}},
      {"arc", {{REDIT_ARC, &arc}}},
      {"rotate", {{REDIT_ROTATE, &rotate}}},
      {"circle", {{REDIT_CIRCLE, &circle}}},
      {"speckle", {{REDIT_SPECKLE, &speckle}}},
      {"scale", {{REDIT_SCALE, &scale}}},
      {"crop", {{REDIT_CROP, &crop}}},
      {"flip", {{REDIT_FLIP, &flip}}},
      {"canvas", {{REDIT_CANVAS, &canvas}}},
      {"unread_records",
       {{REDIT_STATUS, &status}, {REDIT_GET_DEFAULTS, &defaults}, {REDIT_BOUNDS, &bounds}}},
      {"function", {{REDIT_FUNCTION, &function}, {REDIT_FUNCTION, nullptr}}},
      {"color", {{REDIT_COLOR, &color}, {REDIT_COLOR, &colorPlain}}},
      {"zoom", {{REDIT_ZOOM, &zoom}}},
      {"pline", {{REDIT_PLINE, &pline}}},
      {"create", {{REDIT_CREATE, &create}}},
      {"deskew", {{REDIT_DESKEW, &deskew}}},
      {"save_selection", {{REDIT_SAVE_SELECTION, &saveSelection}}},
      {"scale_selection", {{REDIT_SCALE_SELECTION, &scaleSelection}}},
      {"zoom_selection", {{REDIT_ZOOM_SELECTION, &zoomSelection}}},
      {"set_defaults", {{REDIT_SET_DEFAULTS, &defaults}}},
      {"current_layer", {{REDIT_SET_CUR_RAST_LAYER, &layer}}},
      {"layer_visible", {{REDIT_SET_LAYER_VISIBLE, &visible}}},
      {"layer_color", {{REDIT_SET_COLOR_BY_LAYER, &layerColor}}},
      {"layer_insert", {{REDIT_SET_INSERT_BY_LAYER, &insert}}},
      {"rotate_all", {{REDIT_ROTATE_ALL, &rotateAll}}},
      {"convert", {{REDIT_CONVERT, &convert}}},
      {"resize", {{REDIT_RESIZE, &resize}}},
      {"turn", {{REDIT_TURN, &turn}}},
      {"mirror", {{REDIT_MIRROR, &mirror}}},
      {"point",
       {{REDIT_POINT, &point},
        {REDIT_CONTOURIOP, &point},
        {REDIT_WIDTH, &point},
        {REDIT_SPECKLE_SIZE, &point}}},
      {"snap", {{REDIT_SNAP, &snap}}},
      {"rect_array", {{REDIT_RECT_ARRAY, &rectArray}}},
      {"polar_array", {{REDIT_POLAR_ARRAY, &polarArray}}},
      {"crossing_inside", {{REDIT_CROSSING, &crossing}, {REDIT_INSIDE, &crossing}}},
      {"polygon_crossing_inside", {{REDIT_PCROSSING, &pcrossing}, {REDIT_PINSIDE, &pcrossing}}},
      {"text_line", {{REDIT_TEXTLINE, &textLine}}},
      {"text_window", {{REDIT_TEXTWINDOW, &textWindow}}},
      {"convert_text",
       {{REDIT_CONVERT_TEXT, &textConvert}, {REDIT_CONVERT_TEXT, &textConvertPlain}}},
      {"contour", {{REDIT_CONTOUR, &contour}}},
      {"edge", {{REDIT_EDGE, &edge}}},
      {"layer_status", {{REDIT_LAYER_STATUS, &layerStatus}}},
      {"layer_zoom", {{REDIT_LAYER_ZOOM, &layerZoom}}},
      {"train_text", {{REDIT_TRAIN_TEXT, &textTrain}}},
      {"icr",
       {{REDIT_TEXT_ICR_INIT, &icrInit},
        {REDIT_TEXT_ICR_OPEN, &icrOpen},
        {REDIT_TEXT_ICR_TRAIN, &icrTrain},
        {REDIT_TEXT_ICR_SAVE, &icrSave},
        {REDIT_TEXT_ICR_CLOSE, &icrClose}}},
      {"word_init", {{REDIT_TEXT_WORD_INIT, &wordInit}, {REDIT_TEXT_WORD_INIT, &wordInitPlain}}},
      {"word_save", {{REDIT_TEXT_WORD_SAVE, &wordSave}}},
      {"touch_init", {{REDIT_TEXT_TOUCH_INIT, &touchInit}}},
      {"rows", {{kReditReadRowWords, &row}, {kReditWriteRowWords, &row}}},
      {"warp", {{REDIT_WARP, &warp}}},
      {"automatic",
       {{REDIT_AUTODESKEW, nullptr}, {REDIT_AUTOCLEAN, &clean}, {REDIT_AUTOCLEANIOP, &clean}}},
      {"center", {{REDIT_CENTER, &point}}},
      {"reset_dpi", {{REDIT_RESET_DPI, &resetDpi}}},
      {"unknown", {{0, &point}, {1, nullptr}, {18, nullptr}, {53, nullptr}, {200, nullptr}}},
      {"missing_record", {{REDIT_LOAD, nullptr}, {REDIT_TEXT_ICR_OPEN, nullptr}}},
  };
}

TEST(Trace, EveryRecordKindMatchesItsGoldenFile) {
  const std::string folder = std::string(JOV_TEST_DATA_DIR) + "/trace/";
  for (const GoldenCase& golden : GoldenCases()) {
    TempFile trace(".txt");
    // The trace adds to a file that already exists, so the path is cleared first and the text read
    // back comes from this child alone.
    std::remove(trace.path().c_str());
    InChildProcess([&] {
      TraceTo(trace.path());
      // All calls of a case run in one child, so one header is expected however many records
      // follow.
      for (const Call& call : golden.calls) WriteRasterEditTrace(call.code, call.handle);
    });
    std::string actual = AfterHeader(ReadText(trace.path()));
    std::string expected = ReadText(folder + golden.name + ".txt");
    EXPECT_EQ(actual, expected) << golden.name;
  }
}

TEST(Trace, OneHeaderPerProcessAndAnotherForTheNextProcess) {
  TempFile trace(".txt");
  // Both children write to the same path and the file is kept between them. These calls go through
  // RasterEdit itself, which shows that the entry point does the tracing.
  for (int process = 0; process < 2; ++process)
    InChildProcess([&] {
      TraceTo(trace.path());
      RasterEdit(0, nullptr);
      RasterEdit(REDIT_REPLACE, nullptr);
    });
  std::string text = ReadText(trace.path());
  std::string record = "    Unknown command = 0;\n    RasterEdit(REDIT_REPLACE, NULL);\n";
  // Replacing the headers by a bar checks their number and their places at once: one bar before
  // the records of each process and none between two calls of the same process.
  EXPECT_EQ(std::regex_replace(text, kHeader, "|"), "|" + record + "|" + record);
}

TEST(Trace, UnsetAtTheFirstCallStaysOffForTheProcess) {
  TempFile trace(".txt");
  std::remove(trace.path().c_str());
  InChildProcess([&] {
    // The surrounding environment may have the variable set, so it is removed before the first
    // call decides the switch. The second call would create the file if the variable were
    // consulted again, hence the check that no file exists.
    unsetenv("DOVUVARO");
    WriteRasterEditTrace(0, nullptr);
    TraceTo(trace.path());
    WriteRasterEditTrace(0, nullptr);
  });
  EXPECT_FALSE(FileExists(trace.path()));
}

TEST(Trace, AFileThatCannotBeOpenedIsSkippedAndTheNextCallTriesAgain) {
  TempFile trace(".txt");
  std::remove(trace.path().c_str());
  InChildProcess([&] {
    // The directory in this path does not exist, so the open fails. The two calls use different
    // codes, 0 and 200, to tell them apart: the record of the failed call is dropped rather than
    // kept for later, and the header is still written at the first successful open.
    TraceTo(trace.path() + ".missing/trace.txt");
    WriteRasterEditTrace(0, nullptr);
    TraceTo(trace.path());
    WriteRasterEditTrace(200, nullptr);
  });
  EXPECT_EQ(AfterHeader(ReadText(trace.path())), "    Unknown command = 200;\n");
}

TEST(Trace, RowCodesWriteOnlyTheHeaderOfTheFirstCall) {
  TempFile trace(".txt");
  std::remove(trace.path().c_str());
  InChildProcess([&] {
    TraceTo(trace.path());
    WriteRasterEditTrace(kReditReadRowWords, nullptr);
    WriteRasterEditTrace(kReditWriteRowWords, nullptr);
  });
  std::string text = ReadText(trace.path());
  // The count covers the whole text, and the empty remainder below shows that neither row code
  // left a record behind it.
  EXPECT_EQ(CountHeaders(text), 1);
  EXPECT_EQ(AfterHeader(text), "");
}

TEST(Trace, EscapingDoublesEveryBackslashOfNamesOfAnyLength) {
  char escaped[16];
  const char* source = "a\\b\\\\";
  // The source has five characters and a terminator, so source + 6 is the position just past the
  // terminator. Its three backslashes double, giving eight characters plus a terminator, which fit
  // the 16 bytes; a buffer for n characters can need 2n + 1.
  EXPECT_EQ(EscapeBackslashes(escaped, source), source + 6);
  EXPECT_STREQ(escaped, "a\\\\b\\\\\\\\");

  // A name of 255 backslashes is written whole, 510 of them.
  reditLoad load{};
  // The record was zeroed above, so the byte after the 255 backslashes ends the name.
  std::memset(load.FN, '\\', 255);
  TempFile trace(".txt");
  std::remove(trace.path().c_str());
  InChildProcess([&] {
    TraceTo(trace.path());
    WriteRasterEditTrace(REDIT_LOAD, &load);
  });
  std::string text = AfterHeader(ReadText(trace.path()));
  // Only the line with the name is searched for, since the lines for the other fields are not the
  // subject here.
  EXPECT_NE(
      text.find("    strcpy(REDIT_LOAD_FN(&aHandleLoad), \"" + std::string(510, '\\') + "\");\n"),
      std::string::npos);
}

}  // namespace

}  // namespace rastedit_trace_test
