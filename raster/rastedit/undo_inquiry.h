// What REDIT_UNDO would toggle, asked by the application directly: whether the engine's undo
// journals hold a change, and a mark of the recording they hold, so that the application can
// tell whether a change it remembers is still the one an undo takes back.
#pragma once

#include <cstdint>

struct ReditUndoMark {
  std::uint64_t workEpoch = 0, selectEpoch = 0;
  std::uint32_t workCount = 0, selectCount = 0;

  bool operator==(const ReditUndoMark&) const = default;
};

// False without a working image or when neither journal holds a change.
bool ReditUndoRecorded();
// The mark of the journals as they stand; all zero without a working image. Undo and redo
// leave it as it is; any new recording changes it.
ReditUndoMark ReditCurrentUndoMark();
