// Why an image file could not be read, in the user's words.
#pragma once

#include "platform/host/database/object_id.h"
#include "platform/host/database/raster_image.h"

// Tells the user that the definition's file (named as given) could not be read: when its image
// needs more memory than the images may use, its size in pixels, that memory and the bound;
// otherwise that it cannot be read.
void SayImageFileUnreadable(const ZcDbRasterImageDef& definition, const wchar_t* fileName);

// Reads the definition's image from its file when it is not in memory; 1, or 0 after telling the
// user why it could not be read.
int IsmCheckImageReadable(ZcDbObjectId definition);
