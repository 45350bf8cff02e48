// The engine side of the automatic steps (deskew, cleaning, cleaning with the found noise
// selected, text extraction): the page of a step replaces the working image, kept at the
// selection image's size. The work itself is done by the entries installed in redit_backends.h;
// a step whose entry is missing answers 10 and changes nothing.
#pragma once

#include "raster/picture/tpicture.h"
#include "raster/rastedit/cleaning_tally.h"
#include "raster/rastedit/deskew_verdict.h"

// The page of an automatic step (or of the text selection's cleaning) replaces the working image;
// the old one goes unless the step cleaned it in place.
void ReplaceWorkImage(TPicture* page);

int ReditAutoDeskew(void* handle);
// What the engine's last automatic deskew made of its page (all zero before the first).
DeskewVerdict ReditLastDeskew();
// What the engine's last automatic cleaning erased (all zero before the first).
CleaningTally ReditLastCleaning();
int ReditAutoClean(void* handle);
int ReditAutoCleanIop(void* handle);
// The cleaning with the found noise selected works on a copy of the page: the page as it was,
// with the undo of the change before it, is kept until the user ends the review. Restore puts it
// back as the working image, the selection emptied, when the user cancelled (false when none is
// kept); forget lets it go once the noise was erased.
bool ReditRestorePageBeforeReview();
void ReditForgetPageBeforeReview();
int ReditTextExtract(void* handle);
