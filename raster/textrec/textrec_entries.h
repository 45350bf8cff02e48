// The recognition core's entries for the engine's text commands, taking the engine's records.
#pragma once

#include "raster/picture/tpicture.h"
#include "raster/rastedit/redit_records.h"

int textrecConvert(TPicture* picture, const reditTextConvert* record);
int textrecTrain(const reditTextTrain* record);
int textrecIcrInit(const reditICRInit* record);
int textrecIcrOpen(reditICROpen* record);
int textrecIcrTrain(const reditICRTrain* record);
int textrecIcrSave(reditICRSave* record);
int textrecIcrClose(reditICRClose* record);
int textrecWordInit(reditTextWordInit* record);
int textrecWordSave(reditTextWordSave* record);
int textrecTouchInit(const reditTextTouchInit* record);
