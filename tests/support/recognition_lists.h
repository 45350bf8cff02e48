// Gives back what a test opened for text recognition: every open font closed in the engine, the
// font and orientation lists emptied and the recognition state as at start.
#pragma once

#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "textrec/text_commands.h"
#include "textrec/text_lists.h"

inline void ForgetRecognitionLists() {
  TextRecognitionLists& lists = TextLists();
  for (TextFileNode* node = lists.fonts; node != nullptr; node = node->next) {
    reditICRClose close{node->fileID};
    if (node->fileID > 0) RasterEdit(REDIT_TEXT_ICR_CLOSE, &close);
  }
  FreeFileList(&lists.fonts);
  FreeOrientList(&lists.orientations);
  lists.deleteRaster = 0;
  TextRecognition() = TextRecognitionState{};
}
