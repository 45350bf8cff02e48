// Writing a TIFF page in place of page N of an existing multi-page file: the output is a copy of
// that file whose pages before N are copied byte for byte, then the new page, then the pages
// after N with every offset they hold moved by the distance they travel. Only files laid out as
// this writer lays out its own (each page's directory followed by its values and data, the pages
// in file order) are accepted; others are refused instead of being damaged.
#pragma once

#include "raster/rio/rcb.h"
#include "raster/rio/tiff_state.h"

// Starts the output: the header of a new file, or, when the output page callback names an
// existing file and a page, that file up to the page, with the output where its directory was.
int rioTiffPrepareOutput(RCB* rcb, TiffState* state);

// After the new page is complete: links it to the pages that followed the replaced page and
// copies them, then lets the existing file go. 0 for a new file.
int rioTiffCopyFollowingPages(RCB* rcb, TiffState* state);

// Lets the existing file go, if it is still open.
void rioTiffCloseExisting(RCB* rcb, TiffState* state);
