// Steps of the raster editing engine that the command handlers share: display colours, the
// selection and scratch images, closing the working image, resolving a lazy select-all,
// committing a selection, and the shut-down.
#pragma once

#include <cstdint>

#include "raster/rastedit/redit_state.h"

// Stores (first, second) as the engine's colour pair and, while the display is on and a colour
// callback is installed, hands the pair to it.
void SetDisplayColors(std::int32_t first, std::int32_t second);
// The pair of the select mode: add (highlight, foreground); remove while white speckles are
// being selected (background, foreground); otherwise (foreground, foreground).
void SetModeColors();

// Frees the selection and both scratch images.
void FreeScratchImages();
// Makes the selection and both scratch images again, empty, with the working image's size and
// resolutions; the selection image gets an undo journal that does not record. Three that already
// have that size and those resolutions are emptied instead. 1, or 0 when any of them cannot be
// made (then none of them exists).
int MakeScratchImages();
// Frees the scratch images, the working image and the annotation text; the current layer forgets
// its image and text, and the file format becomes 0.
void CloseWorkImage();

// Suspends undo recording of the working and selection images, then carries out a select-all
// that was given and not unpicked since: every pixel moves into the true selection image (given
// in add mode) or back into the true working image (given in remove mode). 1, or 0 when the move
// failed (the rast last error tells why; no pixel is lost).
int MaterialiseAllSelection();
// Makes the selection part of the working image and remembers it for unpicking (see the
// definition). Answers 0, or 27 after putting the selection back into the working image when a
// step fails.
int CommitSelection();

// The shut-down of code 53: frees the paste buffer, the selection and scratch images, drops the
// working image's undo journal and marks the engine shut down for the rest of the process.
// Answers 1.
int ShutDownEngine();

// Checkpoint hook called with the labels of the automatic steps and after every counted call;
// it does nothing and answers 0.
int TraceCheckpoint(const char* label, int level);
