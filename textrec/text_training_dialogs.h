// The training dialogs of text recognition (DCL "textTrain", "TextTrainChars" and
// "TextTrainOrient"): which characters and which orientations the training review offers. The
// two lists and their switches are kept for the process, so the next review starts from them.
#pragma once

#include <cstdint>

// Sizes of the two lists: slots, entries in use at most, characters an entry keeps.
inline constexpr int kTrainCharacterSlots = 16;
inline constexpr int kTrainCharacterLimit = 15;
inline constexpr int kTrainOrientationSlots = 11;
inline constexpr int kTrainOrientationLimit = 10;
inline constexpr int kTrainEntryChars = 8;

// Runs "textTrain" of the loaded DCL file. Answers 1 and sets `accepted` when the person accepts;
// then, with the characters switch on and characters listed, `characters` is the character
// list itself (owned here, valid until the dialog runs again) and `characterCount` its count,
// and with the orientations switch on and orientations listed, `orientations` holds them as
// whole degrees 0 to 359 and `orientationCount` their count. Outputs not given are 0 or null.
// Answers 0 when cancelled or when the dialog cannot be opened (reported).
int TextTrainDialog(int dclId, int* accepted, int* orientationCount, std::int16_t** orientations,
                    int* characterCount, wchar_t*** characters);

// TextTrainDialog on the plug-in's loaded "mova.dcl".
int RunTextTrainDialog(int* accepted, int* orientationCount, std::int16_t** orientations,
                       int* characterCount, wchar_t*** characters);
