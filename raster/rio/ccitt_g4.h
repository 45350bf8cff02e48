// The two-dimensional code of facsimile Group 4 between run-list rows and a Stream: each row is
// coded against the row before it (the reference row; an empty row before the first row of a
// coded segment), with no end-of-line codes between rows, and a page ends with the
// end-of-facsimile block (two end-of-line codes) and zero bits up to a whole 4-byte word.
//
// A run list read as changing elements: the first value of each pair is a change to black, the
// second a change back to white. The codec works on an explicit coder record, reference row and
// current row, so that every format holding Group 4 data (native, CALS, TIFF strips and tiles,
// tiled formats) can drive it; the rio* entries below are the row operations of a control block.
#pragma once

#include <cstdint>

#include "raster/picture/sline.h"
#include "raster/rio/coder_state.h"
#include "raster/rio/rcb.h"
#include "raster/rio/stream.h"

// Decodes the next row into `row` against `reference`, both as coded: room for
// ccittCodedRowValues(columns) values (ccitt_row_builder.h), elements ascending but runs of length
// 0 kept, since the next row's codes count them; drop those (rioClipRasterSline or an assembled
// row) before a row is handed out, and keep `row` unchanged as the next reference. Call
// ccittRestartReader (ccitt_bits.h) at the start of every coded segment, with the Stream at its
// first byte and an empty reference row. Answers 0; -1 at an end-of-line code (the
// end-of-facsimile block); -10 when the data ends inside a row; -12 for an extension code other
// than uncompressed mode, a change that steps back left of the current position or more
// elements than a row may hold; -13 for the entry to uncompressed mode. After a failure the row
// and the reader state are undefined.
int ccittG4DecodeRow(CoderState* coder, Stream* stream, const sline* reference, sline* row,
                     std::int32_t columns);

// Codes `row` against `reference` and appends the bits. Rows are expected as ascending, separate
// runs inside 0 .. columns; a value out of order or outside the row is moved into place, so the
// coding always ends.
void ccittG4EncodeRow(CoderState* coder, Stream* stream, const sline* reference, const sline* row,
                      std::int32_t columns);

// Appends the end-of-facsimile block and writes out the last partly filled word; the writer is
// empty afterwards, ready for a further segment.
void ccittG4EndPage(CoderState* coder, Stream* stream);

// Row operations of a control block. The writer codes `row` against `referenceRow` with the
// output coder. The reader restarts at the page's first row and decodes against the coded rows
// its coder keeps, then hands `row` out as ascending, separate runs, so the caller's swap and any
// change the caller makes to the row never alter the next row's reference. Failures are recorded
// in `status`.
int rioG4AllocRows(RCB* rcb);
int rioG4DecodeRow(RCB* rcb);
int rioG4EncodeRow(RCB* rcb);
int rioG4EndPage(RCB* rcb);
// The row-count check of coded pages (ccitt_page.h).
int rioG4Free(RCB* rcb);
