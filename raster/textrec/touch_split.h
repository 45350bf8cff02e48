// Touching characters: a component described by column features is matched against a sequence
// of reference drawings, and the columns where one reference gives way to the next become cuts.
#pragma once

#include <cstdint>

#include "raster/textrec/text_characters.h"

constexpr int kTouchColumns = 200;
constexpr int kTouchRows = 70;
constexpr int kTouchFrames = 100;

struct TouchBitmap {
  std::uint8_t cells[kTouchColumns][kTouchRows];  // column by column, 1 black
  char name[16];
  int cols;
  int rows;
};

struct TouchFrame {
  double min, max, rho, ls, us, md;
};

struct TouchReference {
  int count;
  double stepsize;
  char name[16];
  TouchFrame frames[kTouchFrames];
};

// The feature sequence of a drawing.
void touchFeatures(const TouchBitmap& drawing, TouchReference* features);
// The cut columns [0, p1, ..., pK] of an unknown against the loaded references; the count.
int touchCuts(const TouchReference& unknown, int* cuts, int capacity);

// Reads the tuning numbers and the references: 0 loaded, 1 no reference file, no entry or
// switched off, 2 out of memory.
int textTouchInit(const char* cfgFileName, const char* refFileName);
bool touchSplittingOn();
struct IcrOrientation;

// Splits every candidate of the list into its pieces: 1, or 0 after reporting when memory runs
// out. A component is read along its text's direction in each right-angled orientation of the
// list (upright alone without one), against the upright references, and cut in the orientation
// it matches best; its pieces follow each other in reading order.
int textSplitTouching(TextChar** list, int maxCharSize, int minCharSize,
                      const IcrOrientation* orientations = nullptr);
// The number of references loaded.
int touchReferenceCount();
// The tuning numbers now in use.
double touchLevelPenalty();
double touchMoveWeight();
