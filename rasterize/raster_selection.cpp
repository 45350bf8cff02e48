/*
 * Runs the interactive selection of raster data: the user gives shapes or keywords, and each shape
 * is converted from drawing units to pixels and passed to the raster editor as a record with a
 * command code. The loop is a state machine whose state is a mode code; when a shape input ends
 * without a shape, the input status it leaves behind becomes the next mode. Shape modes repeat
 * until that happens, while action modes run once and return to the last shape mode. The entry
 * functions at the end create the pick overlay, start or resume a pick, run the loop and remove
 * the overlay. The mode store carries the last shape mode from one selection to the next.
 */
#include "rasterize/raster_selection.h"

#include <string>

#include "frame/command_input.h"
#include "frame/command_output.h"
#include "frame/dialog_mode.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/input_status.h"
#include "frame/keyword_table.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "frame/shape_input.h"
#include "frame/system_variable_exchange.h"
#include "image/draw_callbacks.h"
#include "image/engine_wrappers.h"
#include "image/pick_image.h"
#include "platform/host/editor/message_box.h"
#include "platform/host/editor/sysvars.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "rasterize/rasterize_entities.h"

// Starts as a mode that asks a shape, which the loop can resume from when this variable is its
// store.
std::int32_t SpeckleSelectionState = kSelectWindow;

namespace {

// Select directions of the loop.
enum : int { kRemoving = 7, kAdding = 8 };

// Tells the modes that ask a shape from those that act at once. A new shape mode needs an entry
// here and a case in askShape, whose default would otherwise treat it as a turned box; without the
// entry here, runAction ignores it and goes back to the last mode.
bool IsShapeMode(std::int32_t mode) {
  switch (mode) {
    case kSelectWindow: case kSelectPolygon: case kSelectLine: case kSelectArc:
    case kSelectCircle: case kSelectObject: case kSelectCrossingWindow:
    case kSelectCrossingPolygon: case kSelectFence: case kSelectInsideWindow:
    case kSelectInsidePolygon: case kSelectPoint: case kSelectTextLine:
    case kSelectTextWindow: case kSelectPoint2: case kSelectCircleByCentre:
    case kSelectOutsideWindow: case kSelectBoxInside: case kSelectBoxCrossing: case kSelectBox:
      return true;
    default:
      return false;
  }
}

void Report(std::int32_t status) {
  if (status != 0) ReportEditError(status);
}

// A command's status on success prints the main prompt on a line of its own.
void RunAction(std::int32_t code, int successPrompt) {
  const std::int32_t status = RasterEdit(code, nullptr);
  if (status != 0) {
    ReportEditError(status);
  } else if (successPrompt != 0) {
    PromptLine(PromptText(successPrompt));
  }
}

// A window in drawing units selected with one of the window codes; on a turned image the
// window goes as a polygon with the polygon code, so that it follows the drawing's axes.
void SelectWindow(const geoBox& window, std::int32_t windowCode, std::int32_t polygonCode) {
  // A polygon code of 0 means that the window has no polygon form and goes as a box even on a
  // turned image.
  if (polygonCode != 0 && IsmImageIsRotated()) {
    geoPoint vertices[5];
    reditPolygon record{};
    RectangleToPolygon(window.xmin, window.ymin, window.xmax, window.ymax, record.POLY, vertices);
    record.POLY.flags = 1;
    UcsVerticesToPixel(record.POLY);
    Report(RasterEdit(polygonCode, &record));
    return;
  }
  reditWindow record{window};
  UcsBoxToPixelSwapY(record.EXTENTS);
  Report(RasterEdit(windowCode, &record));
}

// The polyline is passed by value, but the copy still points to the caller's vertices, so the
// conversion to pixels overwrites them. A caller that needs the drawing units must save them
// first.
void SelectPolygon(geoPolyline polygon, std::int32_t code) {
  UcsVerticesToPixel(polygon);
  reditPolygon record{polygon};
  Report(RasterEdit(code, &record));
}

// The text sizes of the record in pixels.
void TextSizes(std::uint32_t& minimum, std::uint32_t& maximum) {
  const ImageRecord& record = *CurrentImageRecord;
  // The cast cuts off the fraction: a size of 0.125 at a resolution of 300 gives 37.5, stored as
  // 37.
  minimum = static_cast<std::uint32_t>(record.recognition33 * record.resolution);
  maximum = static_cast<std::uint32_t>(record.recognition34 * record.resolution);
}

// The part of the drawing the view shows, read with the echo variable off.
geoBox ViewBox() {
  // The call returns the former value, which the second call puts back once both variables are
  // read.
  const int echo = ExchangeSysVar(0);
  resbuf centre{}, size{};
  zcedGetVar(L"VIEWCTR", &centre);
  zcedGetVar(L"VIEWSIZE", &size);
  ExchangeSysVar(echo);
  // A variable that did not come back with the expected type counts as 0, so its union member is
  // not read as something else.
  const bool point = centre.restype == RTPOINT || centre.restype == RT3DPOINT;
  const double cx = point ? centre.resval.rpoint[0] : 0;
  const double cy = point ? centre.resval.rpoint[1] : 0;
  const double s = size.restype == RTREAL ? size.resval.rreal : 0;
  // VIEWSIZE is the height of the view, and the box is taken from it about the centre. With size
  // 100 and centre (0, 0) it runs from -70.7 to 70.7 across and from -60 to 60 upwards, a tenth of
  // the height beyond the view at top and bottom.
  return {cx - 0.707 * s, cy - 0.6 * s, cx + 0.707 * s, cy + 0.6 * s};
}

// Holds the state of one selection: the current mode, the last mode that yielded a shape, and
// whether shapes are added or removed. It keeps the store and keyword pointers without copying
// what they point to, so both must outlive the loop.
class SelectionLoop {
 public:
  SelectionLoop(std::int32_t* modeStore, const wchar_t* keywords)
      : store_(modeStore), keywords_(keywords) {
    // Only a mode that asks a shape can be returned to; a store holding anything else starts
    // from the window, so that the loop always asks before it acts again.
    current_ = last_ = IsShapeMode(*modeStore) ? *modeStore : kSelectWindow;
  }

  // Returns 1 when the selection is finished and 0 when it is cancelled or the input status is
  // negative. Each round handles one mode, then takes the next one from the input status or, after
  // an action, from last_.
  int run() {
    for (;;) {
      repeat_ = false;
      // The header is built again every round because both the mode and the direction may have
      // changed. A mode without a keyword text keeps the header of the round before.
      if (const wchar_t* text = KeywordText(SelectionModeKeywords, current_)) {
        header_ = FormatPrompt(
            direction_ == kAdding ? prompt::kSelectHeader : prompt::kRemoveHeader, {text});
      }
      switch (current_) {
        // Both endings store last_, not current_, which now holds the ending's own code and could
        // not be resumed as a shape mode.
        case kSelectCancelled:
          *store_ = last_;
          return 0;
        case kSelectDone:
          *store_ = last_;
          return 1;
        case kSelectEntities:
          // A result of 0 ends the whole selection as finished; with any other result the user is
          // asked for a shape again.
          if (RasterizeEntities(2) == 0) {
            *store_ = last_;
            return 1;
          }
          backToLast();
          break;
        default:
          if (IsShapeMode(current_)) {
            // The work is done in the condition: each call asks and selects one shape, and the
            // first that gets none ends the loop, leaving its status for the code below.
            while (askShape()) {
            }
          } else {
            runAction();
          }
      }
      // After an action the input status is still the one that chose the action. Reading it again
      // would run the same action without end.
      if (repeat_) continue;
      const std::int32_t status = LastInputStatus(nullptr);
      if (status < 0) return 0;
      current_ = status;
    }
  }

 private:
  // Sets the next mode directly and tells run to leave the input status alone.
  void backToLast() {
    current_ = last_;
    repeat_ = true;
  }

  void runAction() {
    switch (current_) {
      case kSelectPrevious:
        RunAction(REDIT_PREVIOUS, prompt::kPreviousSelected);
        break;
      case kSelectUndo:
        RunAction(REDIT_UNPICK, 0);
        break;
      case kSelectRemove: {
        const std::int32_t status = RasterEdit(REDIT_REMOVE, nullptr);
        if (status == 0) {
          // The direction changes only once the editor has accepted the removal mode, so the
          // header does not announce removing while shapes are still added.
          direction_ = kRemoving;
        } else {
          ReportEditError(status);
        }
        break;
      }
      case kSelectAdd:
        direction_ = kAdding;
        RasterEdit(REDIT_ADD, nullptr);
        break;
      case kSelectAll:
        RunAction(REDIT_ALL, prompt::kAllSelected);
        break;
      case kSelectView:
        // The view is selected like a window typed by the user, so on a turned image it also goes
        // as a polygon.
        SelectWindow(ViewBox(), REDIT_WINDOW, REDIT_POLYGON);
        break;
      case kSelectImageText:
        RunAction(REDIT_TEXTIOP, prompt::kImageTextSelected);
        break;
      default:
        // A status that names no mode (a keyword outside the table, an unknown value) is
        // taken as a failed input: back to the last mode.
        break;
    }
    backToLast();
  }

  // The first prompt of a shape: the header while the loop stays in the mode of the last shape,
  // the mode's own prompt right after a switch.
  const wchar_t* first(int ownPrompt) const {
    // After a switch from window to polygon, current_ and last_ differ and the polygon prompt
    // appears; once a polygon is given they are equal and the header takes over.
    return current_ == last_ ? header_.c_str() : PromptText(ownPrompt);
  }

  // Asks one shape of the current mode and selects it; false when the input failed.
  bool askShape() {
    // A shape refused without a status of its own (three points on one line) asks the mode again.
    SetInputStatus(kInputFailed);
    const KeywordEntry* table = SelectionModeKeywords;
    geoPoint vertices[kShapeVertexLimit + 1];
    // The points live in this call's array, so the polygon must not be kept beyond the call.
    geoPolyline polygon{};
    polygon.vertices = vertices;
    switch (current_) {
      case kSelectWindow:
      case kSelectCrossingWindow:
      case kSelectInsideWindow:
      case kSelectTextWindow:
      case kSelectOutsideWindow: {
        geoBox window{};
        if (!InputWindow(table, keywords_, first(prompt::kFirstCorner),
                         PromptText(prompt::kOppositeCorner), nullptr, window))
          return false;
        // Here and in the other cases last_ changes only after a shape was really given. A mode
        // whose first input fails is thus not remembered, and the loop falls back to the one that
        // last worked. The change must also follow the choice of prompt, which compares the two.
        last_ = current_;
        selectWindow(window);
        return true;
      }
      case kSelectPolygon:
      case kSelectCrossingPolygon:
      case kSelectInsidePolygon:
        if (!InputPolygon(table, keywords_, first(prompt::kPolygonFirst),
                          PromptText(prompt::kNextVertex), polygon))
          return false;
        last_ = current_;
        SelectPolygon(polygon, current_ == kSelectPolygon         ? REDIT_POLYGON
                               : current_ == kSelectCrossingPolygon ? REDIT_PCROSSING
                                                                    : REDIT_PINSIDE);
        return true;
      case kSelectFence:
        if (!InputFence(table, keywords_, first(prompt::kFenceFirst),
                        PromptText(prompt::kNextVertex), polygon))
          return false;
        last_ = current_;
        selectFence(polygon);
        return true;
      case kSelectLine:
      case kSelectTextLine: {
        geoLine line{};
        if (!InputLineWithKeywords(table, keywords_, first(prompt::kLineFirst),
                                   PromptText(prompt::kLineSecond), nullptr, line))
          return false;
        last_ = current_;
        selectLine(line);
        return true;
      }
      case kSelectArc: {
        // The input fills the editor's record directly, and the conversion to pixels then happens
        // in place.
        reditArc record{};
        if (!InputArcBy3Points(table, keywords_, first(prompt::kArcFirst),
                               PromptText(prompt::kArcSecond), PromptText(prompt::kArcThird),
                               nullptr, record.SOURCE, nullptr))
          return false;
        last_ = current_;
        UcsArcToPixel(record.SOURCE);
        Report(RasterEdit(REDIT_ARC, &record));
        return true;
      }
      case kSelectCircle:
      case kSelectCircleByCentre: {
        reditCircle record{};
        // The two circle modes differ only in how the circle is asked; conversion and command are
        // the same.
        const bool given =
            current_ == kSelectCircle
                ? InputCircleBy3Points(table, keywords_, first(prompt::kCircleFirst),
                                       PromptText(prompt::kCircleSecond),
                                       PromptText(prompt::kCircleThird), record.SOURCE) != 0
                : InputCircleFromCenter(table, keywords_, first(prompt::kCircleFirst),
                                        PromptText(prompt::kCircleSecond), record.SOURCE) != 0;
        if (!given) return false;
        last_ = current_;
        UcsCircleToPixel(record.SOURCE);
        Report(RasterEdit(REDIT_CIRCLE, &record));
        return true;
      }
      case kSelectObject:
      case kSelectPoint:
      case kSelectPoint2: {
        double point[2];
        // These modes have no prompt of their own, so the header is shown even right after a
        // switch.
        if (!InputRasterPoint(table, keywords_, header_.c_str(), point)) return false;
        last_ = current_;
        UcsToPixel(point);
        reditPoint record{};
        record.SOURCE = {point[0], point[1]};
        Report(RasterEdit(current_ == kSelectObject ? REDIT_OBJECT : REDIT_POINT, &record));
        return true;
      }
      default: {  // the turned boxes
        // The joined text needs a name of its own because the prompt below may point into it until
        // the input returns.
        const std::wstring joined = header_ + L" " + PromptText(prompt::kBoxFirst);
        const wchar_t* prompt = current_ == last_ ? joined.c_str() : PromptText(prompt::kBoxFirst);
        if (!InputRectangleSelection(table, keywords_, prompt, PromptText(prompt::kBoxSecond),
                                     PromptText(prompt::kBoxWidth), polygon))
          return false;
        last_ = current_;
        SelectPolygon(polygon, current_ == kSelectBoxInside     ? REDIT_PINSIDE
                               : current_ == kSelectBoxCrossing ? REDIT_PCROSSING
                                                                : REDIT_POLYGON);
        return true;
      }
    }
  }

  void selectWindow(const geoBox& window) {
    switch (current_) {
      case kSelectWindow:
        SelectWindow(window, REDIT_WINDOW, REDIT_POLYGON);
        return;
      case kSelectCrossingWindow:
        SelectWindow(window, REDIT_CROSSING, REDIT_PCROSSING);
        return;
      case kSelectInsideWindow:
        SelectWindow(window, REDIT_INSIDE, REDIT_PINSIDE);
        return;
      case kSelectOutsideWindow:
        // Passes no polygon code, so the window stays a box in pixels whatever the turn of the
        // image.
        SelectWindow(window, REDIT_OUTSIDE_WINDOW, 0);
        return;
      // Only the text window is left here. Its record also carries the text size limits, and it
      // goes as a box without the check for a turned image.
      default: {
        reditTextWindow record{window, 0, 0};
        UcsBoxToPixelSwapY(record.Window);
        TextSizes(record.CharSizeMin, record.CharSizeMax);
        Report(RasterEdit(REDIT_TEXTWINDOW, &record));
      }
    }
  }

  static void selectFence(geoPolyline fence) {
    UcsVerticesToPixel(fence);
    reditPLine record{fence, 0};
    Report(RasterEdit(REDIT_PLINE, &record));
  }

  void selectLine(const geoLine& line) {
    // Each end is converted as a point of its own, so the line keeps its place on a turned image.
    double a[2] = {line.x1, line.y1}, b[2] = {line.x2, line.y2};
    UcsToPixel(a);
    UcsToPixel(b);
    const geoLine inPixels{a[0], a[1], b[0], b[1]};
    if (current_ == kSelectLine) {
      reditLine record{};
      record.SOURCE = inPixels;
      Report(RasterEdit(REDIT_LINE, &record));
      return;
    }
    reditTextLine record{inPixels, 0, 0};
    TextSizes(record.CharSizeMin, record.CharSizeMax);
    Report(RasterEdit(REDIT_TEXTLINE, &record));
  }

  std::int32_t* store_;
  const wchar_t* keywords_;
  std::int32_t current_ = kSelectWindow;
  // The mode of the last shape given: the place to return to after an action and the value written
  // to the store.
  std::int32_t last_ = kSelectWindow;
  int direction_ = kAdding;
  bool repeat_ = false;
  std::wstring header_;
};

// Opens a pick, for cutting when pickCut is 1 and for selecting otherwise. The editor is then set
// to adding, which matches the direction a new loop starts with.
void BeginPick(int pickCut) {
  RasterEdit(pickCut == 1 ? REDIT_PICK_CUT : REDIT_PICK_SELECT, nullptr);
  RasterEdit(REDIT_ADD, nullptr);
}

bool CreateOverlay() { return IsmCreatePickImage(CurrentImageRecord->highlightColor) == 1; }

}  // namespace

// Creates no overlay itself; the functions below do that before they call it. With begin other
// than 1 the pick must already be open, and pickCut has no effect.
int RunRasterSelection(int pickCut, std::int32_t* modeStore, const wchar_t* keywords, int begin) {
  if (begin == 1) BeginPick(pickCut);
  return SelectionLoop(modeStore, keywords).run();
}

int SelectRasterObjects(int pickCut, std::int32_t* modeStore, const wchar_t* keywords,
                        int removeOverlay) {
  // Without an overlay nothing has been started yet, so there is nothing to undo.
  if (!CreateOverlay()) return 0;
  const int result = RunRasterSelection(pickCut, modeStore, keywords, 1);
  // Unless removeOverlay is 1 the overlay is left in place, and removing it falls to the caller.
  if (removeOverlay == 1) IsmRemovePickImage();
  return result;
}

int ContinueRasterSelection(int pickCut, std::int32_t* modeStore, const wchar_t* keywords,
                            int removeOverlay) {
  if (!CreateOverlay()) return 0;
  // The pick is resumed, not opened again, so the highlight of what is already selected is drawn
  // onto the new overlay.
  RasterEdit(REDIT_HIGHLIGHT_REDRAW, nullptr);
  const int result = RunRasterSelection(pickCut, modeStore, keywords, 0);
  if (removeOverlay == 1) IsmRemovePickImage();
  return result;
}

// Asks for a turned box until one encloses something, then lets the user refine the selection in
// the ordinary loop. A failed input or an editor error ends the asking with 0. The corners may be
// filled even when the result is 0, since they are written before the box is tried.
int SelectRasterTextBox(int pickCut, std::int32_t* modeStore, const wchar_t* keywords,
                        geoPoint corners[4]) {
  if (!CreateOverlay()) return 0;
  BeginPick(pickCut);
  int result = 0;
  for (;;) {
    geoPoint vertices[kShapeVertexLimit + 1];
    geoPolyline box{};
    box.vertices = vertices;
    if (!InputRectangleSelection(nullptr, nullptr, PromptText(prompt::kBoxFirst),
                                 PromptText(prompt::kBoxSecond), PromptText(prompt::kBoxWidth),
                                 box))
      break;
    // Must come before the conversion, which overwrites the vertices; the caller gets the corners
    // in drawing units.
    for (int i = 0; i < 4; ++i) corners[i] = vertices[i];
    UcsVerticesToPixel(box);
    reditPolygon record{box};
    if (const std::int32_t status = RasterEdit(REDIT_POLYGON, &record); status != 0) {
      ReportEditError(status);
      break;
    }
    // An accepted box may still contain nothing; then the message is shown and the box is asked
    // again.
    if (ReditBoundsNonEmpty() == 1) {
      result = 1;
      break;
    }
    AppMessageBox(nullptr, PromptText(prompt::kNothingToWorkOn), MB_OK);
  }
  if (result == 1) {
    // The box has already opened the pick, so the loop starts with begin 0 and keeps what it
    // selected.
    result = RunRasterSelection(pickCut, modeStore, keywords, 0);
  } else {
    IsmResetDrawing();
  }
  IsmRemovePickImage();
  return result;
}

// Like the text box selection, but with a box given by the caller. It goes to the editor
// unconverted, so its vertices must already be in pixels.
int SelectRasterTextWindow(int pickCut, std::int32_t* modeStore, const wchar_t* keywords,
                           const geoPolyline& box) {
  if (!CreateOverlay()) return 0;
  BeginPick(pickCut);
  reditPolygon record{box};
  if (const std::int32_t status = RasterEdit(REDIT_POLYGON, &record); status != 0) {
    ReportEditError(status);
    // The loop has not run at this point, so the drawing is reset and the overlay removed here
    // before leaving.
    IsmResetDrawing();
    IsmRemovePickImage();
    return 0;
  }
  const int result = RunRasterSelection(pickCut, modeStore, keywords, 0);
  IsmRemovePickImage();
  return result;
}
