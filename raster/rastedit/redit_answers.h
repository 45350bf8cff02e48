// The answers of RasterEdit: 0 when the command was done, else what stopped it. The application
// shows main prompt N for answer N (frame/error_reporter.h), so the values are fixed. The runs
// behind the engine (conversion, cleaning, recognition) and the commands answer with these names
// too: each number has one meaning and one text.
#pragma once

#include <cstdint>

enum ReditAnswer : std::int32_t {
  kReditDone = 0,
  kReditEngineShutDown = 1,          // memory ran out: the engine shut down, images must close
  kReditWriteFailed = 6,             // the image file could not be written
  kReditNothingToWorkOn = 7,
  kReditTooLarge = 9,                // a size or value too large
  kReditNotBuilt = 10,               // the command's handler is not built into this engine
  kReditNoPreviousSelection = 14,
  kReditPreviousWhileSelecting = 15,
  kReditCannotUnpick = 17,
  kReditNothingToRemoveFrom = 18,    // remove before any selection
  kReditBadFileName = 19,            // a missing or unusable file name or file
  kReditNoImage = 20,                // no image or raster layer
  kReditImageDropped = 21,           // an image dropped after memory ran out
  kReditDrawingOutOfMemory = 22,
  kReditInvalidSize = 23,            // an invalid size or resolution
  kReditStepFailed = 24,             // an underlying step failed
  kReditFileUnreadable = 25,
  kReditReadWithWarnings = 26,       // the file was read, with warnings
  kReditOutOfMemory = 27,            // memory ran out or the operation failed
  kReditSaveRotationFailed = 28,     // the rotation for saving failed
  kReditEmptyScaledTarget = 29,
  kReditNothingRecognised = 30,      // a conversion recognised nothing it could hand out
  kReditNoImageForResolution = 31,   // no image or layer whose resolution could be reset
};

// Every answer, so that a check can walk them (a new answer joins the list): each value once, each
// but kReditDone with a text of its own.
inline constexpr ReditAnswer kReditAnswers[] = {
    kReditDone, kReditEngineShutDown, kReditWriteFailed, kReditNothingToWorkOn, kReditTooLarge,
    kReditNotBuilt, kReditNoPreviousSelection, kReditPreviousWhileSelecting, kReditCannotUnpick,
    kReditNothingToRemoveFrom, kReditBadFileName, kReditNoImage, kReditImageDropped,
    kReditDrawingOutOfMemory, kReditInvalidSize, kReditStepFailed, kReditFileUnreadable,
    kReditReadWithWarnings, kReditOutOfMemory, kReditSaveRotationFailed, kReditEmptyScaledTarget,
    kReditNothingRecognised, kReditNoImageForResolution,
};
