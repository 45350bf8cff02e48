// The host's document activation is switched off while a command of the plug-in runs, so the
// user cannot change documents under it. Nested commands switch it off once and back on once.
#pragma once

// 0 no lock taken; 1 this plug-in switched activation off; 2 it was off already.
extern int DocumentActivationState;
extern int DocumentActivationNesting;

// Each answers 0 without a document manager, else 1.
int ResetActivationNesting();
int LockDocumentActivation();
int UnlockDocumentActivation();
