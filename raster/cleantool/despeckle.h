// The page cleaner: deskews a scanned page, finds its active area and, for an open book, the gutter
// between its two pages, analyses the page's objects and erases what it judges to be dirt; or
// separates the text rows from the rest of the page.
#pragma once

#include "raster/cleantool/page_context.h"
#include "raster/picture/tpicture.h"
#include "raster/rastedit/cleaning_tally.h"
#include "raster/rastedit/deskew_verdict.h"

// Cleans the page in the given mode (bits of page_context.h; 0 is the full cleaning). When before
// is given it receives the deskewed page as it was before cleaning. Answers the cleaned page (the
// same picture, or the new one the deskew made), null only for a null page or a failed deskew. A
// step skipped for want of memory leaves the page whole and is reported as error 1 under the
// name "Despeckle" (the last error).
TPicture* Despeckle(TPicture* page, TPicture* before, int mode);
// Despeckle answering also what its deskew made of the page: for a spread cleaned page by page,
// that either page was left as it was because its measures disagreed; and, when tally is given,
// what the cleaning erased (zero when it erased nothing or skipped its erasure).
TPicture* DespeckleWithVerdict(TPicture* page, TPicture* before, int mode, DeskewVerdict* verdict,
                               CleaningTally* tally = nullptr);

// The page passes in their order and the final erasure; 1, or 0 when a pass ran out of memory,
// in which case nothing was erased.
int CleanPage(PageContext* context);

// The final step of the text modes: the text-row members become class 1; with the text flag
// everything else is erased, otherwise the members are.
void SeparateTextRows(PageContext* context);
