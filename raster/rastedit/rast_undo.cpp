#include "raster/rastedit/rast_undo.h"

#include "raster/picture/undo_journal.h"
#include "raster/picture/rast_error.h"

int rastUndoProtectImage(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastUndoProtectImage");
  return UndoProtectTPicture(image);
}

int rastUndoDisableImage(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastUndoDisableImage");
  UndoDisableTPicture(image);
  return 1;
}

int rastUndoEnableImage(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastUndoEnableImage");
  UndoEnableTPicture(image);
  return 1;
}

int rastUndoAbandonImage(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastUndoAbandonImage");
  UndoAbandonTPicture(image);
  return 1;
}

int rastUndoResetImage(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastUndoResetImage");
  UndoResetTPicture(image);
  return 1;
}

int rastUndoToggleImage(TPicture* image) {
  if (image == nullptr) return RastFail(7, "rastUndoToggleImage");
  UndoToggleTPicture(image);
  return 1;
}

int rastUndoInquireImage(TPicture* image, TPicture* difference) {
  if (image == nullptr || difference == nullptr) return RastFail(7, "rastUndoInquireImage");
  return UndoInquireTPicture(image, difference);
}
