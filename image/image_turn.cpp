#include "image/image_turn.h"

#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "image/activation_steps.h"
#include "image/image_placement.h"
#include "image/release_startup.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"

int TurnImage(double angle) {
  reditTurn turn{angle};
  const int status = RasterEdit(REDIT_TURN, &turn);
  if (status != 0) {
    ReportEditError(status);
    return 0;
  }
  const ImageRecord* record = CurrentImageRecord;
  PlaceImage(record->insertionPoint[0], record->insertionPoint[1]);
  if (IsmImageChangedSize(record->pixelHeight, record->pixelWidth) != 1) return 0;
  ReleaseAllImages();
  return 1;
}
