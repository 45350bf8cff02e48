// The command-line inputs every command asks its parameters with. Each answers 1 when a value
// was given and 0 when not; where a caller needs to know why, it reads InputStatus right after a
// call that answered 0. Keywords typed at a prompt become numbers through a keyword table (a word
// not in the table gives the table's end value).
//
// Points are (x, y) in user coordinates unless said otherwise, angles radians.
#pragma once

#include "frame/keyword_table.h"
#include "platform/host/database/resbuf.h"

// The host's point inputs that a rubber-banded input may use (zcedGetPoint, zcedGetCorner).
using HostPointInput = int (*)(const zds_point base, const ZCHAR* prompt, zds_point result);

// Enter: status 101; Escape: status 100; a keyword: status = its table value, or 102 when its
// text cannot be fetched. Answer 0 in all of these, 1 with the point.
int InputPointWithKeywords(const KeywordEntry* table, const wchar_t* keywords,
                           const wchar_t* prompt, double point[2]);
// A point on the raster, asked as InputPointWithKeywords.
int InputRasterPoint(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt,
                     double point[2]);
// A keyword of the list: value and status := its table value, answer 1.
int InputKeyword(const KeywordEntry* table, const wchar_t* keywords, const wchar_t* prompt,
                 int* value);
// A number with the host's input flags; statuses as InputPointWithKeywords.
int InputRealWithKeywords(int flags, const KeywordEntry* table, const wchar_t* keywords,
                          const wchar_t* prompt, double* value);
int InputReal(int flags, const wchar_t* prompt, double* value);
// A 3D point; Enter answers 1 with the point unchanged.
int InputPoint(const wchar_t* prompt, double point[3]);
// The prompt is the format filled with the current x and y. Enter keeps the point and answers 1
// (WithDefault), 5000 (OrEnter) or 0 (Required).
int InputPointWithDefault(const wchar_t* format, double point[2]);
int InputPointOrEnter(const wchar_t* format, double point[2]);
int InputPointRequired(const wchar_t* format, double point[2]);
// Main prompt 82, empty input refused.
int InputBasePoint(double point[2]);
// Main prompt 84, rubber-banded from the base.
int InputSecondPoint(const double base[2], double point[2]);
// Base and second point; Enter at the second makes the first point the displacement from the
// origin (second := base, base := 0, 0).
int InputDisplacement(double base[2], double second[2]);
// A point or corner rubber-banded from the base with the caller's flags (and the keyword list of
// main prompt 535 with the undo switch). Enter: status 101; Escape: status 102, so that shape
// inputs can tell it from Enter; a keyword: keyword flag 1, answer 1, the point not written.
int InputFromBasePoint(int flags, const wchar_t* prompt, HostPointInput input, bool undoKeyword,
                       int* keywordFlag, const double base[2], double point[2]);
// A positive distance, rubber-banded from the base when given; Enter keeps the value.
int InputDistance(const wchar_t* prompt, const double* base, double* distance);
// A keyword stores -1 and answers -5005; Enter answers 1, or -5005 while the value is -1.
int InputDistanceOrKeyword(const wchar_t* prompt, const double* base, double* distance,
                           const wchar_t* keywords);
// Enter keeps the value and answers 1.
int InputInteger(int flags, const wchar_t* prompt, int* value);
// Text up to a blank into the caller's buffer of `size` characters; Enter answers 1.
int InputString(int flags, const wchar_t* prompt, wchar_t* buffer, int size);
// Waits for a line (its text is dropped); no line of its own before the prompt.
int PauseForInput(const wchar_t* prompt);
