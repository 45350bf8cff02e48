// The one place where commands whose handlers are not built yet answer.
#pragma once

// Prints "<command> is not available in this build yet." on the command line; answers 0.
int commandNotBuilt(const wchar_t* command);
