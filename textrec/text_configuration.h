// The recognition configuration dialog: the record the closed dialog library is handed is filled
// from the lists and the current image record, and what the person chose is applied back.
#pragma once

#include "textrec/text_lists.h"

// Runs the dialog over the lists and the current image record. Out: the dictionary count and
// names (the library may replace the array), whether to save the training dictionary's words,
// and the training dictionary's index (-1 for none, in and out). Answers the library's result:
// non-zero when the person accepted; the record's values are applied either way.
int RunTextConfigDialog(TextFileNode** configFonts, TextFileNode** fonts,
                        TextOrientNode** orientations, WideAmbiguousTable wideAmbiguous,
                        int* dictionaryCount, wchar_t*** dictionaryNames, int* saveWords,
                        int* trainingDictionary);
