// The verification dialog of the closed text library (ordinal 1), headless. Text recognition
// shows it for a doubtful character, for a character under training review and for a word; the
// person may edit the text, the height, the orientation and the train switch, keep the text as
// recognised, ignore it or cancel the run.
//
// Script directives (see jovhost --help):
//   @verifier N WORD...    the N-th showing from here on (1 the next) answers with the words:
//                          accept | ignore | cancel | keep | text=TEXT | height=H |
//                          orientation=DEGREES | train=0|1
//                          (edits accept unless ignore or cancel is given; a text longer than
//                          the field is cut at its capacity, as the edit box would)
//   @verifier canvases DIR|off
//                          every later showing writes its two drawings as binary PGM files
//                          DIR/verify-K-context.pgm and DIR/verify-K-character.pgm (K counts the
//                          showings of the process from 1); "off" stops writing them
// A showing without a scripted answer cancels, and the script fails as for an unanswered message
// box. The transcript tells what was shown and what was taken.
#pragma once

// Drawing of one horizontal run of black pixels on a canvas: (first column, last column, row).
using VerifyRunDraw = void (*)(int first, int last, int row);
// A drawing that the dialog shows: called with its canvas size, it draws into it run by run.
using VerifyCanvasDraw = void (*)(int width, int height, VerifyRunDraw run);
// The text of the dialog's control with the key; null for a key without one.
using VerifyControlText = const wchar_t* (*)(int key);

// Dialog kinds.
inline constexpr int kVerifyRecognisedCharacter = 0;
inline constexpr int kVerifyTrainedCharacter = 1;
inline constexpr int kVerifyWord = 2;

// The canvases the dialog draws on, in pixels.
inline constexpr int kVerifyContextCanvas = 200;
inline constexpr int kVerifyCharacterCanvas = 100;

// (owner, mode, kind, text edited in place, its capacity in characters with the terminator,
// height (for words the candidate's length), orientation in degrees, confidence or similarity,
// nine display constants, context drawing, character drawing, a scratch int, train (in and out),
// keep (out: non-zero keeps the text as passed), control texts) -> 0 cancel, negative ignore,
// positive accept.
using JovDlg28Verify = int (*)(void* owner, int mode, int kind, wchar_t* text, int capacity,
                               double* height, double* orientation, int confidence, int, int,
                               int, int, int, int, int, int, int, VerifyCanvasDraw context,
                               VerifyCanvasDraw character, int* scratch, int* train, int* keep,
                               VerifyControlText controlText);

// Null for an ordinal the library does not export.
JovDlg28Verify JovDlg28Ordinal(int ordinal);
