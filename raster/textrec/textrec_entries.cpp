/*
 * Unpacks the engine's command records into plain arguments for the recognition core and, apart
 * from two early refusals, returns its result unchanged. Further outputs travel through pointers
 * into the record, which is why some records are not const.
 */
#include "raster/textrec/textrec_entries.h"

#include "raster/textrec/icr_classifier.h"
#include "raster/textrec/icr_font_sets.h"
#include "raster/textrec/text_convert.h"
#include "raster/textrec/touch_split.h"
#include "raster/textrec/word_dictionary.h"

int textrecConvert(TPicture* picture, const reditTextConvert* record) {
  return textConvert(picture, record);
}

int textrecTrain(const reditTextTrain* r) {
  // The cast checks nothing: the stored pointer must really refer to a function of this type.
  return textTrainFonts(r->numOrients, r->SearchOrientations, r->numChars, r->SearchChars,
                        reinterpret_cast<TextVerifyFunction>(r->ptrVerifyFunction));
}

int textrecIcrInit(const reditICRInit* r) {
  if (r->numOfOrients > 0 && r->orientations == nullptr) return 0;
  // A negative count is passed on as 0, with or without a list.
  return icrInit(r->orientations, r->numOfOrients < 0 ? 0 : r->numOfOrients);
}

int textrecIcrOpen(reditICROpen* r) {
  return icrOpen(r->fileName, &r->fileID, &r->numOfChars, &r->errorDetail);
}

int textrecIcrTrain(const reditICRTrain* r) { return icrTrain(r->fileID, r->trainOn); }

int textrecIcrSave(reditICRSave* r) { return icrSave(r->fileName, r->fileID, &r->numOfChars); }

int textrecIcrClose(reditICRClose* r) { return icrClose(&r->fileID); }

int textrecWordInit(reditTextWordInit* r) {
  // This refusal is 1, where textrecIcrInit answers 0 for the same mismatch.
  if (r->dictCount > 0 && r->dictNameList == nullptr) return 1;
  return textWordInit(r->dictCount, r->dictNameList, r->errorFlagList, r->trainIndex,
                      r->simFileName);
}

int textrecWordSave(reditTextWordSave* r) { return textWordSave(&r->numOfWords); }

int textrecTouchInit(const reditTextTouchInit* r) {
  return textTouchInit(r->cfgFileName, r->refFileName);
}
