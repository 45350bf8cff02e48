// The undo across one command of the application. An edit resets the journals as it starts,
// before anything is known to change, so that an edit that changes nothing would wipe the undo
// of the change before it. The application brackets each command with these calls: the journals
// of the change before are set aside as the command starts and come back as it ends when the
// command left the working and the selection pictures as they were, whatever it recorded.
#pragma once

// Sets the journals of the working and selection pictures aside for the command about to run.
// Nothing is set aside without a working image or when neither journal holds a change.
void ReditSetUndoAside();
// Ends what ReditSetUndoAside began: the journals set aside come back when both pictures are
// still the ones, in the same roles, and hold the same pixels as when they were set aside;
// otherwise they are given up. A command that means to work on the change before it (the undo
// itself) calls it first. Does nothing when nothing is set aside.
void ReditSettleUndoAside();
// Ends the command that ReditSetUndoAside began: settles what was set aside, then finds whether
// the undo the command leaves gives back the working picture as the command found it. A command
// that changed the picture in several steps (each step starts the journals afresh) leaves the
// undo of its last step alone. A command that left the pixels as it found them while the change
// before could not come back leaves nothing to undo: what it recorded (a step it took back
// itself) is no change the user saw.
void ReditEndCommandUndo();
// Forgets what the journals hold: the pictures as they stand become the starting point, and the
// undo has nothing to take back. For a change taken back that may not come again.
void ReditForgetUndo();
// True while the journals are the ones the last command left and their undo takes back only
// part of what that command changed.
bool ReditUndoIsPartOfCommand();
// Gives up the journals set aside for the running command: a step that keeps no undo, not even
// of the change before it, says so even when it left the pixels as they were.
void ReditGiveUpUndoAside();
