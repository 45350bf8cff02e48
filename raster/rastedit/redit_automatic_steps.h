// The engine side of the automatic steps (deskew, cleaning, cleaning with the found noise
// selected, text extraction): the page of a step replaces the working image, kept at the
// selection image's size. The work itself is done by the entries installed in redit_backends.h;
// a step whose entry is missing answers 10 and changes nothing.
#pragma once

#include "raster/picture/tpicture.h"
#include "raster/rastedit/deskew_verdict.h"

// The page of an automatic step (or of the text selection's cleaning) replaces the working image;
// the old one goes unless the step cleaned it in place.
void ReplaceWorkImage(TPicture* page);

int ReditAutoDeskew(void* handle);
// What the engine's last automatic deskew made of its page (all zero before the first).
DeskewVerdict ReditLastDeskew();
int ReditAutoClean(void* handle);
int ReditAutoCleanIop(void* handle);
int ReditTextExtract(void* handle);
