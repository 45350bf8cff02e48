// Strings of one orientation pass: reading order, spaces, heights, corners and the word check.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/picture/geometry/geo_records.h"
#include "raster/textrec/text_characters.h"

struct TextCharResult {
  char id[8];  // NUL-padded; empty means no text
  std::int32_t confidence;
  std::int32_t orientation;
  std::int32_t size;
  std::int32_t height;
  geoPoint corner;
  double minX, maxX, minY, maxY;  // box in the frame of the current pass
};

// One found character with its result; passes reorder these together.
struct TextItem {
  TextChar* character;
  TextCharResult result;
  std::uint32_t index;  // the character's place in the finder's list
};

// The word verifier: (word, best, candidate, result, capacity, orientation, similarity, context
// drawing, word frame drawing, train) -> 0 cancel, negative ignore, positive use result.
using TextCanvasDrawFn = void (*)(int width, int height, void (*run)(int, int, int));
using TextWordVerifyFunction = int (*)(const char* word, const char* best, const char* candidate,
                                       char* result, int capacity, double* orientation,
                                       int similarity, TextCanvasDrawFn context,
                                       TextCanvasDrawFn frame, int* train);

struct TextStringSettings {
  double charAlignment;
  double spaceSize;
  int maxSpaces;
  int wordflag;
  int wordLowSim;
  int wordHighSim;
  TextWordVerifyFunction verifyWord;
};

// The strings of one pass, owned by the C heap.
struct TextStrings {
  int count;
  char** strings;
  double* heights;
  geoPoint* corners;
};

// Orders the items for the pass angle and builds its strings: 1, or 0 when memory runs out.
// read, when given, receives for each string (in the order of out's strings) the finder's index
// of every character that stands in its text (not in a word the verifier dropped), once per
// character of its id.
int textBuildStrings(TextItem* items, std::uint32_t count, int angle,
                     const TextStringSettings& settings, TextStrings* out,
                     std::vector<std::vector<std::uint32_t>>* read = nullptr);
void textFreeStrings(TextStrings* strings);
// The two ordering steps of a pass on the items' boxes: lines from the top, then reading order
// within a line; each stops after as many passes as there are items.
void textOrderLines(TextItem* items, std::uint32_t count);
void textOrderReading(TextItem* items, std::uint32_t count);
// Both ordering steps in the frame of the pass angle: the order in which its strings read.
void textOrderPass(TextItem* items, std::uint32_t count, int angle);
// An angle brought into 0..360 as classification reports orientations.
int textNormalisedAngle(int angle);
