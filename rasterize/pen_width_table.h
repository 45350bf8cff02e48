// The text-screen page on which the user edits the widths of the first pens of the current image
// record's pen table. Widths are stored in inches and shown and typed in inches or millimetres
// by the record's units.
#pragma once

// 1 when the edited widths were stored (pen number 0 or Enter), 0 when the page was left without
// storing (cancel or an input failure).
int EditPenWidthTable();
