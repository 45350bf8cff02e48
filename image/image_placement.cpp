#include "image/image_placement.h"

#include "frame/command_output.h"
#include "frame/entity_makers.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/command_line.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"

int PlaceImage(double x, double y) {
  reditStatus status{};
  RasterEdit(REDIT_STATUS, &status);
  ImageRecord* record = CurrentImageRecord;
  record->pixelWidth = status.WIDTH;
  record->pixelHeight = status.HEIGHT;
  record->resolution = (status.ROW_DPI + status.COLUMN_DPI) / 2;
  const double unitsPerPixel =
      record->resolution != 0 ? record->unitsPerInch / record->resolution : 0;
  record->insertionPoint[0] = x;
  record->insertionPoint[1] = y;
  record->imageRect[0] = x;
  record->imageRect[1] = y;
  record->imageRect[2] = x + record->pixelWidth * unitsPerPixel;
  record->imageRect[3] = y + record->pixelHeight * unitsPerPixel;
  double insertion[2] = {x, y};
  UcsToPixel(insertion);
  PixelToWcs(insertion);
  return SetImageSlotInsert(CurrentSlot, 1 / record->unitsPerInch, insertion);
}

int PlaceImageAndZoom(double x, double y) {
  const int status = PlaceImage(x, y);
  ZoomToAllImages();
  return status;
}

void ZoomToAllImages() {
  double box[4];
  int resolution = 0;
  double unitsPerPixel = 0;
  if (AllImagesExtents(box, &resolution, &unitsPerPixel) >= 1)
    ZoomToIncludeBox(box[0], box[1], box[2], box[3]);
}

void PrintImageExtents() {
  reditStatus status{};
  RasterEdit(REDIT_STATUS, &status);
  reditBounds bounds{};
  RasterEdit(REDIT_BOUNDS, &bounds);
  geoBox box = bounds.FIRST;
  if (CurrentImageRecord->resolution == 0 || (box.xmin == box.xmax && box.ymin == box.ymax))
    return;
  PixelBoxToUcsSwapY(box);
  PromptLine(
      FormatPrompt(prompt::kBlackPixelsBetween, {box.xmin, box.ymin, box.xmax, box.ymax}).c_str());
  zcutPrintf(L"\n");
}
