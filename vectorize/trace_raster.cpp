#include "vectorize/trace_raster.h"

#include <cstdint>
#include <cwchar>
#include <string>

#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/input_status.h"
#include "frame/keyword_table.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "frame/shape_input.h"
#include "frame/shared_buffers.h"
#include "image/image_change_entities.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "vectorize/vector_run_state.h"

namespace {

constexpr int kTraceLine = 2;
constexpr int kTraceArc = 3;
constexpr int kTraceCircle = 4;
constexpr int kTraceCircleByCentre = 25;

struct Makers {
  int erase;
  TraceLineMaker line;
  TraceArcMaker arc;
  TraceCircleMaker circle;
};

// The shapes of one command the drawing took and refused.
struct TraceTally {
  int made = 0;
  int refused = 0;
};
TraceTally Tally;

int FirstPrompt(int mode) {
  switch (mode) {
    case kTraceLine:
      return prompt::kLineFirst;
    case kTraceArc:
      return prompt::kArcFirst;
    default:
      return prompt::kCircleFirst;
  }
}

// The engine finds the stroke near the shape; on success the found shape (written back by the
// engine) becomes an entity and the stroke's pixels are erased or left. A shape the drawing
// refuses leaves its stroke in the image: nothing else would stand for it.
template <typename Record, typename Shape>
void TraceShape(std::int32_t code, Record& record, const Makers& makers,
                void (*toUcs)(Shape&), int (*make)(Shape&, const Makers&, double)) {
  RasterEdit(REDIT_PICK_ENT, nullptr);
  RasterEdit(REDIT_ADD, nullptr);
  const std::int32_t result = RasterEdit(code, &record);
  if (result != 0) {
    ReportEditError(result);
    return;
  }
  // The erase of the traced pixels and the entity made for them are one change: an undo of the
  // erase takes the entity away.
  BeginImageChangeEntities(ImageChangeKind::kConversion);
  Shape found = record.RESULT;
  toUcs(found);
  const bool made = make(found, makers, record.WIDTH) != 0;
  RasterEdit(made && makers.erase == 1 ? REDIT_ERASE : REDIT_CANCEL, nullptr);
  EndImageChangeEntities();
  ++(made ? Tally.made : Tally.refused);
}

// The traced shapes are fitted through pixel centres.
void LineToUcs(geoLine& line) {
  geoBox box{line.x1, line.y1, line.x2, line.y2};
  CentredPixelBoxToUcs(box);
  line = geoLine{box.xmin, box.ymin, box.xmax, box.ymax};
}

int MakeLine(geoLine& line, const Makers& m, double width) { return m.line(line, width, -1, nullptr); }
int MakeArc(geoArc& arc, const Makers& m, double width) { return m.arc(arc, width, -1, nullptr); }
int MakeCircle(geoCircle& circle, const Makers& m, double width) {
  return m.circle(circle, width, -1, nullptr);
}

// One shape of the mode; 0 when the input gave none (InputStatus tells why).
int TraceOne(int mode, const wchar_t* first, const Makers& makers) {
  const KeywordEntry* table = SelectionModeKeywords;
  const wchar_t* keywords = PromptText(prompt::kShapeKeywords);
  // A shape refused without a status of its own asks the same mode again.
  SetInputStatus(kInputFailed);
  switch (mode) {
    case kTraceLine: {
      geoLine line{};
      if (InputLineWithKeywords(table, keywords, first, PromptText(prompt::kLineSecond), nullptr,
                                line) == 0)
        return 0;
      VectorRun.lastTracePickMode = mode;
      geoBox box{line.x1, line.y1, line.x2, line.y2};
      UcsBoxToPixel(box);
      reditLine record{};
      record.SOURCE = geoLine{box.xmin, box.ymin, box.xmax, box.ymax};
      TraceShape(REDIT_LINE, record, makers, LineToUcs, MakeLine);
      return 1;
    }
    case kTraceArc: {
      geoArc arc{};
      if (InputArcBy3Points(table, keywords, first, PromptText(prompt::kArcSecond),
                            PromptText(prompt::kArcThird), nullptr, arc, nullptr) == 0) {
        return 0;
      }
      VectorRun.lastTracePickMode = mode;
      UcsArcToPixel(arc);
      reditArc record{};
      record.SOURCE = arc;
      TraceShape(REDIT_ARC, record, makers, CentredPixelArcToUcs, MakeArc);
      return 1;
    }
    case kTraceCircle:
    case kTraceCircleByCentre: {
      geoCircle circle{};
      const int given =
          mode == kTraceCircle
              ? InputCircleBy3Points(table, keywords, first, PromptText(prompt::kCircleSecond),
                                     PromptText(prompt::kCircleThird), circle)
              : InputCircleFromCenter(table, keywords, first, PromptText(prompt::kCircleSecond),
                                      circle);
      if (given == 0) return 0;
      VectorRun.lastTracePickMode = mode;
      UcsCircleToPixel(circle);
      reditCircle record{};
      record.SOURCE = circle;
      TraceShape(REDIT_CIRCLE, record, makers, CentredPixelCircleToUcs, MakeCircle);
      return 1;
    }
    default:
      return 0;
  }
}

bool IsTraceMode(int mode) {
  return mode == kTraceLine || mode == kTraceArc || mode == kTraceCircle ||
         mode == kTraceCircleByCentre;
}

}  // namespace

int TraceRasterEntities(int erase, TraceLineMaker lineMaker, TraceArcMaker arcMaker,
                        TraceCircleMaker circleMaker) {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  const Makers makers{erase, lineMaker, arcMaker, circleMaker};
  Tally = TraceTally{};
  int mode = VectorRun.lastTracePickMode;
  for (;;) {
    if (!IsTraceMode(mode)) mode = VectorRun.lastTracePickMode;
    if (const wchar_t* text = KeywordText(SelectionModeKeywords, mode)) {
      const std::wstring prompt = FormatPrompt(prompt::kSelectHeader, {text});
      std::swprintf(SharedPromptBuffer, kSharedPromptCapacity, L"%ls", prompt.c_str());
    }
    for (;;) {
      const wchar_t* first =
          mode == VectorRun.lastTracePickMode ? SharedPromptBuffer : PromptText(FirstPrompt(mode));
      if (TraceOne(mode, first, makers) == 0) break;
    }
    const std::int32_t status = LastInputStatus(nullptr);
    if (status == kInputCancelled) return 0;
    // As for a conversion, a refused shape was reported as it came; the command failed only
    // when the drawing took none of the shapes found.
    if (status == kInputEmpty) return Tally.made > 0 || Tally.refused == 0 ? 1 : 0;
    // A status that names no pick mode asks the last mode again.
    mode = IsTraceMode(status) ? status : VectorRun.lastTracePickMode;
  }
}
