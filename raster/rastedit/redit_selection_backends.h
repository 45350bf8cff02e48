// The backends of the selection commands: what each geometric code moves from the working image
// into the scratch images and the selection.
#pragma once

// Answers 0, 7 when nothing was found, 27 when memory or a picture step failed.
int RunSelectionBackend(int code, void* handle);
