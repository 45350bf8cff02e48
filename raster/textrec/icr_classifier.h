// The ICR classifier: 20 x 20 grey patterns of characters, compared by normalised correlation
// with trained patterns at every orientation of the orientation list.
#pragma once

#include <cstdint>

#include "raster/textrec/text_characters.h"

constexpr int kIcrSide = 20;
constexpr int kIcrIdSize = 8;

struct IcrPattern {
  // cells[i][j]: i along the picture's columns, j along its rows.
  std::uint8_t cells[kIcrSide][kIcrSide];
  char id[kIcrIdSize];  // NUL-padded, not necessarily terminated
  std::int16_t orient;
  std::int16_t size;
  std::int16_t gorient;
  std::int16_t gsize;
  std::int32_t sumsqrs;
  IcrPattern* next;
};

struct IcrFontSet {
  IcrPattern* patterns;  // newest first
  std::int32_t training;
  std::int32_t fileID;
  IcrFontSet* next;
};

struct IcrOrientation {
  std::int16_t angle;
  // For each pattern cell, the source cell in an unknown pattern; a first value of -1 marks a
  // cell without source.
  std::int8_t source[kIcrSide][kIcrSide][2];
  IcrOrientation* next;
};

struct IcrResult {
  char id[kIcrIdSize];
  std::int32_t confidence;
  std::int32_t orientation;
  std::int32_t size;
};

// The mean square of the cells.
std::int32_t icrSumOfSquares(const IcrPattern& pattern);

// The pattern of a character and its integer box and centre: 1 with a new pattern, -1 when the
// larger box side lies outside [minSize, maxSize], 0 when memory runs out.
// With an angle, the pattern the character gives when read at that orientation: its centre
// rounded down in its own upright frame, so that it meets upright patterns cell for cell.
int icrExtractPattern(const TextChar& character, int minSize, int maxSize, IcrPattern** pattern,
                      TextBox* box, std::int32_t* centreX, std::int32_t* centreY, int angle = 0);

// The best match of the unknown pattern over every set, pattern and orientation.
IcrResult icrClassify(const IcrFontSet* sets, const IcrPattern& unknown,
                      const IcrOrientation* orientations);

// The best match of the unknown pattern at each orientation of the list: one result per entry,
// in the list's order (confidence 0 and an empty id where nothing matched).
// Upright patterns are compared through each orientation's mapping with turned[k], the unknown
// extracted for the k-th orientation, where given (else with unknown).
void icrClassifyEach(const IcrFontSet* sets, const IcrPattern& unknown,
                     const IcrPattern* const* turned, const IcrOrientation* orientations,
                     IcrResult* results);

// The orientation list of the given angles, in their order; 1, or 0 when memory runs out (the
// list then stays as it was when taking the angles failed, else empty).
int icrInit(const std::int16_t* angles, int count);
const IcrOrientation* icrOrientations();
