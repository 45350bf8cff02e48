#include "rasterize/rasterization.h"

#include "frame/command_output.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/progress_meter.h"
#include "rasterize/rasterize_entities.h"

int Rasterization() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  try {
    return RasterizeEntities(0);
  } catch (...) {
    // Whatever the walk left half-drawn, the image must not be edited further until released.
    CurrentImageRecord->errorLock = 1;
    zcedRestoreStatusBar();
    ReportError(L"Rasterization()", PromptText(prompt::kMemoryShortToDraw));
    ShowMessage(PromptText(prompt::kAttachingFailed));
    return 0;
  }
}
