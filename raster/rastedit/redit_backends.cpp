/*
 * Fills the table of entries through which engine commands reach the cleaning and the text
 * recognition. It is built on the first call and handed out by reference, so an entry assigned
 * afterwards is seen by later calls.
 */
#include "raster/rastedit/redit_backends.h"

#include "raster/cleantool/deskew.h"
#include "raster/cleantool/despeckle.h"
#include "raster/textrec/text_selection.h"
#include "raster/textrec/textrec_entries.h"

namespace {

// The entries of the parts of the core that are built.
ReditBackendTable BuiltEntries() {
  // Value-initialised: objectSnap, cadConversion and mapConversion, not assigned below, start out
  // null.
  ReditBackendTable table{};
  table.deskew = DeskewWithVerdict;
  table.despeckle = DespeckleWithVerdict;
  table.textSelectLine = textSelectLine;
  table.textSelectWindow = textSelectWindow;
  table.textConvert = textrecConvert;
  table.textTrain = textrecTrain;
  table.icrInit = textrecIcrInit;
  table.icrOpen = textrecIcrOpen;
  table.icrTrain = textrecIcrTrain;
  table.icrSave = textrecIcrSave;
  table.icrClose = textrecIcrClose;
  table.wordInit = textrecWordInit;
  table.wordSave = textrecWordSave;
  table.touchInit = textrecTouchInit;
  return table;
}

}  // namespace

ReditBackendTable& ReditBackends() {
  static ReditBackendTable table = BuiltEntries();
  return table;
}
