// Small steps the command handlers share around the selection: exchanging the working and
// selection images, the opening of every selection edit, and re-making a scratch image.
#pragma once

#include <initializer_list>

#include "raster/rastedit/rast_booleans.h"
#include "raster/rastedit/rast_display.h"
#include "raster/rastedit/rast_drawing.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_file_transfer.h"
#include "raster/rastedit/rast_graphics_context.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/rast_queries.h"
#include "raster/rastedit/rast_selection.h"
#include "raster/rastedit/rast_transforms.h"
#include "raster/rastedit/rast_undo.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_engine_steps.h"
#include "raster/rastedit/redit_state.h"

// Exchanges the references of the working and selection images.
void ExchangeWorkAndSelection();
// The opening of the selection edits: selection mode ends; without a selection nothing is to be
// done (false). Otherwise a lazy select-all is resolved and, in remove mode, the working and
// selection images are exchanged back (the select mode then is none).
bool BeginSelectionEdit();
// A pending selection becomes part of the working image, for the steps that are about to let
// the selection image go or reuse it: after it the true working image holds every pixel and the
// selection image is empty; remove mode has ended.
void MergePendingSelection();
// Pixels that a selection or an entity pick took out of the working image, and that no edit or
// cancel has put back, return to it before the selection image (or A) is cleared; the selection
// image keeps its pixels until then. After an edit or a cancel they are there already and
// nothing changes; undo recording is left as it is. Remove mode ends.
void ReturnSelectedPixels();
// Moves the selected pixels outside `kept` back into the work picture, leaving in the selection
// only those under it: what a conversion accounts for, and may erase. 1, or 0 when a combination
// failed (the selection and the work picture then hold every pixel between them still).
int ReturnSelectedOutside(TPicture* selection, TPicture* work, TPicture* kept);
// True when every value is a number and not infinite: what the transforms can work with.
bool Finite(std::initializer_list<double> values);
// A point the raster core can take: finite and within a billion pixels of the origin. Points
// beyond are no pixel of any picture and find nothing.
bool PointWithinReach(const geoPoint& point);
// Replaces scratch image A (or B) by a new empty image like the working image; false when it
// cannot be made.
bool RemakeScratchImageA();
bool RemakeScratchImageB();
// A new image holding columns xmin .. xmax and rows ymin .. ymax (inclusive, inside the image)
// pixel for pixel. The scaler reads a window's far edges as exclusive, hence the one added.
TPicture* CopyImageWindow(TPicture* image, const geoBox& window);
