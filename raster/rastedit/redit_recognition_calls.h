// The engine side of the text-recognition commands: which picture each hands over, how the
// selection and undo state are kept around the work, and what the command answers; and the
// debugging exports of pictures. The work itself is done by the entries installed in
// redit_backends.h; a command whose entry is missing answers 10 and changes nothing. The
// automatic steps and the conversions are in redit_automatic_steps.h and redit_conversion_calls.h.
#pragma once

#include "raster/picture/tpicture.h"

struct PPicture;

int ReditConvertText(void* handle);
int ReditTrainText(void* handle);
int ReditIcrInit(void* handle);
int ReditIcrOpen(void* handle);
int ReditIcrTrain(void* handle);
int ReditIcrSave(void* handle);
int ReditIcrClose(void* handle);
int ReditWordInit(void* handle);
int ReditWordSave(void* handle);
int ReditTouchInit(void* handle);

// The text selections of selection mode: near a line or in a window (code 80 or 81), and the
// text of the whole image. Engine statuses 0, 7, 27. Their callers make sure the entries they
// need are installed.
int SelectTextNearFigure(int code, void* handle);
int SelectTextOfImage();

// Writes the image to the named file as CALS Group 4, replacing the file only when the write is
// complete; 1 on success, 0 for no image, an empty name or a failed write.
int ExportImageToFile(TPicture* image, const char* name);
// Writes a run-list picture for inspection: a name ending in ".vf" gets a text file with the
// size ("W 0 0 columns rows") and one line "1 first row last row" per run; any other name the
// runs as a CALS Group 4 image. 1, or 0 when the file or picture cannot be made.
int DumpRunPicture(PPicture* picture, const char* name);
