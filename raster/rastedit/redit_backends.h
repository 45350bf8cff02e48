// The work of other parts of the raster core that engine commands hand pictures to: the raster
// object snap, the cleaning, the raster-to-vector conversions and the text recognition. Each
// installs its entry here when it is built; a command whose entry is missing answers 10 (not
// supported) through the dispatch table's not-built place and changes nothing.
#pragma once

#include <cstdint>

#include "raster/picture/geometry/geo_records.h"
#include "raster/picture/tpicture.h"
#include "raster/rastedit/cleaning_tally.h"
#include "raster/rastedit/deskew_verdict.h"
#include "raster/rastedit/rast_graphics_context.h"
#include "raster/rastedit/redit_records.h"

// The snap candidate of the kinds in mode (1 line ends, 2 junctions, 4 nearest on lines and arcs,
// 8 nearest black pixel) nearest to the centre within the aperture: 1 with the point and kind
// (0 none), 0 on error.
using ReditObjectSnap = int (*)(TPicture* picture, const geoPoint* centre, double aperture,
                                int mode, geoPoint* point, std::int32_t* kind);
// The deskewed copy of the page and what the deskew made of it; null on failure.
using ReditDeskewPage = TPicture* (*)(TPicture* page, DeskewVerdict* verdict);
// Cleans the page (mode bits 1, 2, 4, 8, 16); a copy of the page as it was goes into before when
// given, what the cleaning's deskew made of the page into verdict and, when tally is given, what
// it erased. Answers the cleaned picture, null on failure.
using ReditDespecklePage = TPicture* (*)(TPicture* page, TPicture* before, int mode,
                                         DeskewVerdict* verdict, CleaningTally* tally);
// The conversions of the picture's black pixels into primitives handed to the record's callback;
// 0, 20 nothing found, 24 error, 27 out of memory.
using ReditCadConversion = int (*)(TPicture* picture, const reditConvert* record,
                                   std::int32_t promotionLimit);
using ReditMapConversion = int (*)(TPicture* picture, const reditContour* record);
// Text near a line or in a window into the selection; an engine status (0, 7, 27).
using ReditTextSelectLine = int (*)(const reditTextLine* record, GraphicsContext* context,
                                    TPicture* work, TPicture* scratchA, TPicture* scratchB,
                                    TPicture* selection);
using ReditTextSelectWindow = int (*)(const reditTextWindow* record, GraphicsContext* context,
                                      TPicture* work, TPicture* scratchA, TPicture* scratchB,
                                      TPicture* selection);
// Recognises the picture's text; 1 recognised, 0 not.
using ReditTextConvert = int (*)(TPicture* picture, const reditTextConvert* record);
// Trains the marked font sets; answers 1.
using ReditTextTrain = int (*)(const reditTextTrain* record);
// The recognition files, each with its record: the backend's own answer.
using ReditIcrInitEntry = int (*)(const reditICRInit* record);
using ReditIcrOpenEntry = int (*)(reditICROpen* record);
using ReditIcrTrainEntry = int (*)(const reditICRTrain* record);
using ReditIcrSaveEntry = int (*)(reditICRSave* record);
using ReditIcrCloseEntry = int (*)(reditICRClose* record);
using ReditWordInitEntry = int (*)(reditTextWordInit* record);
using ReditWordSaveEntry = int (*)(reditTextWordSave* record);
using ReditTouchInitEntry = int (*)(const reditTextTouchInit* record);

struct ReditBackendTable {
  ReditObjectSnap objectSnap;
  ReditDeskewPage deskew;
  ReditDespecklePage despeckle;
  ReditCadConversion cadConversion;
  ReditMapConversion mapConversion;
  ReditTextSelectLine textSelectLine;
  ReditTextSelectWindow textSelectWindow;
  ReditTextConvert textConvert;
  ReditTextTrain textTrain;
  ReditIcrInitEntry icrInit;
  ReditIcrOpenEntry icrOpen;
  ReditIcrTrainEntry icrTrain;
  ReditIcrSaveEntry icrSave;
  ReditIcrCloseEntry icrClose;
  ReditWordInitEntry wordInit;
  ReditWordSaveEntry wordSave;
  ReditTouchInitEntry touchInit;
};

// The installed entries; every one null until its part of the core installs it.
ReditBackendTable& ReditBackends();
