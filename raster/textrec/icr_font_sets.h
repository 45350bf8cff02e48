// The open ICR font sets, their numbers, the set marked for training and its review.
#pragma once

#include "raster/textrec/icr_classifier.h"

// Drawing of one horizontal run on a dialog canvas: (first column, last column, row).
using TextRunDraw = void (*)(int first, int last, int row);
// A drawing offered to a verifier: (canvas width, canvas height, run drawing).
using TextCanvasDraw = void (*)(int width, int height, TextRunDraw run);
// The character verifier: (mode, id, 8, height, orientation, confidence, context drawing,
// character drawing, train) -> 0 cancel, negative ignore, positive accept.
using TextVerifyFunction = int (*)(int mode, char* id, int idSize, double* height,
                                   double* orientation, int confidence, TextCanvasDraw context,
                                   TextCanvasDraw character, int* train);

// The open sets, newest first.
IcrFontSet* icrFontSets();
// The set marked for training, or null.
IcrFontSet* icrTrainingSet();

int icrOpen(const char* name, int* fileID, int* numOfChars, int* detail);
int icrTrain(int fileID, int trainOn);
int icrSave(const char* name, int fileID, int* numOfChars);
int icrClose(int* fileID);

// Stores the values into the pattern and gives it to the set marked for training; without one
// the pattern is released.
void icrAddTrainedPattern(IcrPattern* pattern, const char* id, int size, int orientation);

// Reviews every pattern of the sets marked for training through the verifier; answers 1.
int textTrainFonts(int numOrients, const std::int16_t* orientations, int numChars,
                   char* const* chars, TextVerifyFunction verify);

// Draws the pattern under review: every full cell as a block of runs.
void textDrawPattern(int width, int height, TextRunDraw run);

// Whether the 8-character ids are equal.
bool icrSameId(const char* a, const char* b);
