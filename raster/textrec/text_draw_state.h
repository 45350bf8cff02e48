// What the verification dialogs are shown of the character or word in question: the picture
// around it and its own pixels (or a frame round the word), drawn as runs on their canvas.
#pragma once

#include <cstdint>

#include "raster/textrec/icr_font_sets.h"
#include "raster/textrec/text_characters.h"

// Sets the state for one verifier call; the runs are copied. False when memory runs out.
bool textSetDrawState(int centreX, int centreY, int size, const TextRun* runs,
                      std::uint32_t runCount);
// The frame of points round the box (x0, y0)-(x1, y1) as the character pixels of the state.
bool textSetDrawFrame(int centreX, int centreY, int size, int x0, int y0, int x1, int y1);
void textClearDrawState();

// The working and the selection picture of the engine round the centre, 5 x size to each side.
void textDrawContext(int width, int height, TextRunDraw run);
// The pixels of the state, scaled so that 10 x size pixels fill the canvas.
void textDrawCharacter(int width, int height, TextRunDraw run);
