// JTEXT, JCTEXT and JHTEXT: new text typed in the host's text editor and burnt into the active
// image at a picked point, in place of the raster inside a picked box, or in place of the raster
// under an edited TEXT or MTEXT entity. A text that cannot be burnt leaves the image exactly as
// it was before the command and no temporary entity in the drawing.
#include "rasterize/text_commands.h"

#include <cstdint>
#include <new>
#include <vector>

#include "frame/command_input.h"
#include "frame/command_output.h"
#include "frame/compound_input.h"
#include "frame/database_utilities.h"
#include "frame/dialog_mode.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "image/activation_steps.h"
#include "image/draw_callbacks.h"
#include "image/engine_wrappers.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/mtext.h"
#include "platform/host/database/transaction_manager.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/entity_picking.h"
#include "platform/host/editor/message_box.h"
#include "platform/host/editor/sysvars.h"
#include "platform/host/runtime/doc_manager.h"
#include "raster/picture/geometry/geo_lines.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "rasterize/raster_selection.h"
#include "rasterize/raster_text_object.h"

namespace {

// The working picture row by row, taken before a command changes it, so that a text that could
// not be burnt leaves the image bit for bit as it was (the rasterize bracket resets the engine's
// undo, which therefore cannot take back the erase before it).
class PictureCopy {
 public:
  // 0, or the engine's status (27 when the copy does not fit in memory).
  std::int32_t take() {
    reditStatus status{};
    if (const std::int32_t answer = RasterEdit(REDIT_STATUS, &status); answer != 0) return answer;
    rows_ = static_cast<std::int32_t>(status.HEIGHT);
    wordsPerRow_ = (static_cast<std::size_t>(status.WIDTH) + 31) / 32;
    try {
      rowWords_.assign(static_cast<std::size_t>(rows_) * wordsPerRow_, 0);
    } catch (const std::bad_alloc&) {
      return kReditOutOfMemory;
    }
    for (std::int32_t r = 0; r < rows_; ++r) {
      reditRowWords row{r, rowWords_.data() + static_cast<std::size_t>(r) * wordsPerRow_};
      if (const std::int32_t answer = RasterEdit(kReditReadRowWords, &row); answer != 0) return answer;
    }
    return 0;
  }
  // Writes every row back and shows the image again; the first failing status, or 0.
  std::int32_t restore() {
    // The engine's selection image still holds the strokes of the failed burn (and the journal
    // that brings them back): they are dropped before the rows are written.
    std::int32_t result = RasterEdit(REDIT_CLEAR, nullptr);
    for (std::int32_t r = 0; r < rows_; ++r) {
      const std::int32_t answer = ReditWriteRow(r, rowWords_.data() + static_cast<std::size_t>(r) * wordsPerRow_);
      if (answer != 0 && result == 0) result = answer;
    }
    IsmResetDrawing();
    IsmRefreshAndRedraw();
    return result;
  }

 private:
  std::vector<std::uint32_t> rowWords_;
  std::int32_t rows_ = 0;
  std::size_t wordsPerRow_ = 0;
};

// The beginning every text command shares: an active image that is not rotated.
bool ActiveUnrotatedImage() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return false;
  if (IsmImageIsRotated()) {
    AppMessageBox(nullptr, PromptText(prompt::kImageRotated), MB_OK);
    return false;
  }
  return true;
}

double CurrentTextSize() {
  resbuf value{};
  if (zcedGetVar(L"TEXTSIZE", &value) == RTNORM && value.restype == RTREAL) return value.resval.rreal;
  return 0.2;
}

bool TakeCopy(PictureCopy& copy) {
  if (const std::int32_t status = copy.take(); status != 0) {
    ReportEditError(status);
    return false;
  }
  return true;
}

// Burns the text; on failure (also an exception inside the burn) the image goes back to the copy
// and the user is told. 1 when burnt.
int BurnOrRestore(CJtext& text, PictureCopy& copy) {
  int burnt = 0;
  try {
    burnt = text.rasterize();
  } catch (...) {
    // The bracket may still be open: closing it puts the engine back into its editing state
    // before the picture is replaced.
    if (text.m_wrapRasterize != 0) ReditEndRasterize();
    burnt = 0;
  }
  if (burnt == 1) return 1;
  if (const std::int32_t status = copy.restore(); status != 0) ReportEditError(status);
  PromptLine(PromptText(prompt::kTextNotBurnt));
  return 0;
}

// The raster selection left behind goes back into the picture and the display is reset.
int Abandon() {
  IsmResetDrawing();
  return 0;
}

}  // namespace

ZcDbTransactionManager* CurrentTransactionManager() {
  ZcApDocManager* documents = zcDocManagerPtr();
  ZcApDocument* document = documents != nullptr ? documents->curDocument() : nullptr;
  if (document != nullptr) return document->transactionManager();
  // Without a document manager (the plug-in's own tests) the working drawing's.
  ZcDbDatabase* database = WorkingDatabase();
  return database != nullptr ? database->transactionManager() : nullptr;
}

bool PickTextEntity(ZcDbObjectId& id, const wchar_t* prompt) {
  for (;;) {
    zds_name entity = {0, 0};
    zds_point point = {0, 0, 0};
    if (zcedEntSel(prompt, entity, point) == RTCAN) return false;
    ZcDbObjectId picked;
    ZcDbEntity* object = nullptr;
    if (zcdbGetObjectId(picked, entity) != Zcad::eOk ||
        zcdbOpenObject(object, picked, ZcDb::kForRead) != Zcad::eOk)
      continue;
    const bool isText = ZcDbCast<ZcDbMText>(object) != nullptr || ZcDbCast<ZcDbText>(object) != nullptr;
    object->close();
    if (isText) {
      id = picked;
      return true;
    }
    zcutPrintf(L"\n");
    zcutPrintf(L"%s", PromptText(prompt::kWrongImageKind));
    zcutPrintf(L"\n");
  }
}

int CmdJTEXT() {
  if (!ActiveUnrotatedImage()) return 0;
  double angle = 0;
  double height = CurrentTextSize();
  zcutPrintf(L"\n");
  double point[2] = {0, 0};
  if (InputTextPlacement(&angle, &height, point) == 0) return 0;
  CJtext text;
  text.place({point[0], point[1]}, angle, height);
  PictureCopy copy;
  if (!TakeCopy(copy)) return 0;
  ZcDbTransactionManager* transactions = CurrentTransactionManager();
  if (transactions == nullptr || transactions->startTransaction() == nullptr) {
    ReportEditError(kReditOutOfMemory);
    return 0;
  }
  if (text.createMText() == 0) {
    transactions->abortTransaction();
    return 0;
  }
  if (BurnOrRestore(text, copy) == 0) {
    // Nothing of the text stays, in hybrid mode either.
    text.deleteEntity();
    transactions->abortTransaction();
    return 0;
  }
  if (CurrentImageRecord->hybridMode == 0) text.deleteEntity();
  transactions->endTransaction();
  return 1;
}

int CmdJCTEXT() {
  if (!ActiveUnrotatedImage()) return 0;
  zcutPrintf(L"\n");
  PictureCopy copy;
  if (!TakeCopy(copy)) return 0;
  geoPoint corners[4] = {};
  if (SelectRasterTextBox(1, &CurrentImageRecord->selectionState,
                          PromptText(prompt::kSelectionKeywords), corners) == 0)
    return Abandon();
  if (ReditBoundsNonEmpty() == 0) {
    PromptLine(PromptText(prompt::kNothingToWorkOn));
    return Abandon();
  }
  double height = CurrentTextSize();
  const double base[2] = {corners[0].x, corners[0].y};
  const double angle = SnapTextAngle(geoDirectionAngle(&corners[0], &corners[1]));
  if (InputDistance(FormatPrompt(prompt::kBoxTextHeight, {height}).c_str(), base, &height) == 0)
    return Abandon();
  CJtext text;
  text.place({base[0], base[1]}, angle, height);
  if (text.createMText() == 0) return Abandon();
  if (const std::int32_t status = RasterEdit(REDIT_ERASE, nullptr); status != 0) {
    ReportEditError(status);
    text.deleteEntity();
    return Abandon();
  }
  const int burnt = BurnOrRestore(text, copy);
  text.deleteEntity();
  IsmResetDrawing();
  return burnt;
}

int CmdJHTEXT() {
  if (!ActiveUnrotatedImage()) return 0;
  ShowGraphicsScreen();
  PromptLine(L"");
  ZcDbObjectId picked;
  if (!PickTextEntity(picked, PromptText(prompt::kPickText))) return 0;
  CJtext text;
  if (text.readTextEntity(picked) == 0) return 0;
  geoPoint vertices[5] = {};
  geoPolyline polygon{};
  polygon.vertices = vertices;
  polygon.count = 5;
  text.boxPolygon(polygon);
  UcsVerticesToPixel(polygon);
  PictureCopy copy;
  if (!TakeCopy(copy)) return 0;
  if (SelectRasterTextWindow(1, &CurrentImageRecord->selectionState,
                             PromptText(prompt::kSelectionKeywords), polygon) == 0)
    return Abandon();
  int edited = 0;
  if (text.m_textKind == 7) edited = text.editText();
  if (text.m_textKind == 15) edited = text.editMText();
  if (edited == 0) return Abandon();
  if (const std::int32_t status = RasterEdit(REDIT_ERASE, nullptr); status != 0) ReportEditError(status);
  const int burnt = BurnOrRestore(text, copy);
  IsmResetDrawing();
  return burnt;
}
