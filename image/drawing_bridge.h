// How the engine's drawing reaches the host images.
#pragma once

#include "platform/host/database/object_id.h"
#include "platform/imaging/image.h"

// Empties the definition's host image (every pixel the clear colour); 1/0. The engine then draws
// the page into it again: when the image had no unsaved change, its pixels are remembered, so that
// the page drawn again as it was is no change to save.
int IsmFlushImageDef(ZcDbObjectId definition);

// Whether the image holds again the very pixels that the definition's image held, with no unsaved
// change, when it was last emptied.
bool IsmHoldsFlushedPixels(ZcDbObjectId definition, const Ztil::Image& image);
// Forgets those pixels: the image took a change to save.
void IsmForgetFlushedPixels();
