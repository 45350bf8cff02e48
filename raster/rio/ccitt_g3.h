// The one-dimensional modified Huffman code of facsimile Group 3, between run-list rows and a
// Stream. Each row is a white run, then alternating black and white runs, each coded as make-up
// codes and one terminating code. Rows are separated by end-of-line codes unless the coder's
// `noEol` says they carry none; two end-of-line codes in a row end the page.
//
// The codec works on an explicit coder record, so that every format holding Group 3 data (the
// native G3 file, TIFF strips, FileNET pieces) can drive it; the rio* entries below are the
// row operations of a control block that hold it in their `inputCoder` and `outputCoder`.
#pragma once

#include <cstdint>

#include "raster/picture/sline.h"
#include "raster/rio/coder_state.h"
#include "raster/rio/rcb.h"
#include "raster/rio/stream.h"

// Decodes the next row into `row`, which has room for columns + 2 values. With `pageStart` the
// reader restarts at the Stream's next byte and, unless `noEol`, skips the leading end-of-line
// code and any fill before it; otherwise, with `byteAligned`, the row starts at the next byte
// boundary (a further coded segment restarts with ccittRestartReader first). Answers 0 with a
// well-formed row, -1 at the second end-of-line code in a row (the end of the page), -10 when the
// data ends inside a row, -14 when the runs add up to more than `columns`.
int ccittG3DecodeRow(CoderState* coder, Stream* stream, sline* row, std::int32_t columns,
                     bool pageStart);

// Codes `row` (runs inside 0 .. columns) followed by fill and an end-of-line code that ends on a
// byte boundary; the first row of a page (`pageStart`) is preceded by an end-of-line code.
void ccittG3EncodeRow(CoderState* coder, Stream* stream, const sline* row, std::int32_t columns,
                      bool pageStart);

// Ends the page: five more end-of-line codes (six with the last row's) and the last word.
void ccittG3EndPage(CoderState* coder, Stream* stream);

// Row operations of a control block: `row` against the input or output coder, restarting the
// reader at the page's first row; failures are recorded in `status`.
int rioG3AllocRows(RCB* rcb);
int rioG3DecodeRow(RCB* rcb);
int rioG3EncodeRow(RCB* rcb);
int rioG3EndPage(RCB* rcb);
// Records -15 as a warning when the rows moved differ from the page's rows; answers -15 when a
// written page is short or long, since its header then promises rows it does not hold.
int rioG3Free(RCB* rcb);
