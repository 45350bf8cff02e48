// What the host's messages do: application start and unload, drawing load and unload, and the
// failure mode when the prompt files cannot be read.
#pragma once

class JCDocReactor;

// 1 once a prompt table could not be loaded: every later message only reports that.
extern int PromptFileFailed;
// The host version number read at the first drawing load (0 before it).
extern int HostVersion;
extern JCDocReactor* DocReactorInstance;

// The body of the entry point: every message of the host, guarded; always answers 0.
int HandleHostMessage(int message, void* appId);

int InitApplication(int failureFlag);
// The drawing start is the same whether or not the caller asks for the initialisation.
int LoadDrawing(int runInitialisation);
void UnloadApplication();
void RemoveDocReactor();
// Reads the configuration again into the current record.
int RereadConfiguration();
// Sets the host's progress meter; handed to the conversion code as its progress callback.
int ProgressMeterPos(int position);
