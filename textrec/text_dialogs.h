// The verification dialogs of text recognition: the recognition run and the training review
// offer doubtful characters and words to the person through the closed text library's dialog,
// and both closed recognition libraries take the texts of their controls from the dialog
// prompt table.
#pragma once

#include <type_traits>

#include "raster/textrec/icr_font_sets.h"
#include "raster/textrec/text_strings.h"

// The text of the closed libraries' control with the key (a dialog prompt); null for a key that
// has none.
const wchar_t* DialogTextLookup(int key);

// 1 while training reviews characters, 0 while recognition verifies them.
void SetVerificationMode(int flag);
int VerificationMode();

// The character verifier of recognition and training: (mode, id of idSize bytes, NUL-padded,
// height in pixels, orientation in degrees, confidence, context drawing, character drawing,
// train) -> 0 cancel, negative ignore, positive accept, with the edits written back.
int VerifyCharacterCallback(int mode, char* id, int idSize, double* height, double* orientation,
                            int confidence, TextCanvasDraw context, TextCanvasDraw character,
                            int* train);
// The word verifier: (word, best, candidate, result of capacity bytes, capacity, orientation,
// similarity, context drawing, word frame drawing, train) -> 0 cancel, negative ignore (the
// result is the candidate), positive use the result.
int VerifyWordCallback(const char* word, const char* best, const char* candidate, char* result,
                       int capacity, double* orientation, int similarity, TextCanvasDraw context,
                       TextCanvasDraw frame, int* train);

static_assert(std::is_same_v<decltype(&VerifyCharacterCallback), TextVerifyFunction>);
static_assert(std::is_same_v<decltype(&VerifyWordCallback), TextWordVerifyFunction>);
