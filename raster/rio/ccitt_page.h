// Page-level steps shared by the control-block operations of the Group 3 and Group 4 codecs and
// by the formats that hold a coded page behind a header of their own.
#pragma once

#include "raster/rio/rcb.h"

// -8 (recorded) once a write of the output Stream has failed, else 0.
int rioCheckOutputStream(RCB* rcb);

// The free operation of coded pages: when the rows read or written differ from the page's rows,
// -15 goes to `warningStatus`; a written page that does not hold the rows its header announces is
// moreover answered with -15 (recorded), so that closing it does not report success.
int rioCheckCodedRowCount(RCB* rcb);

// A page closed before its first row still needs its header: writes it through the driver's
// write-header operation when it has not gone out yet. Answers that operation's result or 0.
int rioEnsureHeaderWritten(RCB* rcb);

// The init step of a format holding a coded page: gives the control block a zeroed coder record
// for the side that reads `format` and for the side that writes it, the writer's output word
// empty. -3 when memory runs out.
int rioTakeCodedPageCoders(RCB* rcb, int format);
