// Symbol-table records as result-buffer lists of DXF groups, as the host hands them to modules:
// layers ("LAYER"), line types ("LTYPE"), text styles ("STYLE"), blocks ("BLOCK") and the
// dimension styles a drawing file brought ("DIMSTYLE", its groups as read) of the working drawing,
// found by name or walked in table order.
#pragma once

#include "platform/host/database/resbuf.h"

// The record's list: 0 the table's kind, 2 the name, 70 the flags, then a layer's 62 colour
// (negative when off) and 6 line type; a line type's 3 description, 72, 73 dash count, 40 pattern
// length and per dash a 49 with its complex element (74 flags, 75, 46, 50, 44, 45, 9); a text
// style's 40, 41, 50, 71, 42, 3 font and 4 big font; a block's 10 base point and -2 its first
// entity (when it has one). Null when the table or the name is unknown. With setNext non-zero,
// zcdbTblNext goes on after the found record.
resbuf* zcdbTblSearch(const ZCHAR* table, const ZCHAR* name, int setNext);
// The next record of the table (the first one after a rewind or at the first call); null at
// the end. Blocks leave out model and paper space; text styles end with the shape files a drawing
// file brought (0, 2 as in the file, 70 with bit 1 set, 3 the file).
resbuf* zcdbTblNext(const ZCHAR* table, int rewind);
