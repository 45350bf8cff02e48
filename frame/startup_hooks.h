// Start and unload steps of the subsystems above the frame (the raster-to-vector runs, the host's
// text line measure). Each subsystem registers its own from a namespace-scope constant of one of
// its files, so the frame names none of them; the plug-in module links the whole frame library,
// so every registration is there when the host starts the plug-in.
#pragma once

using StartupStep = void (*)();

// Adds a subsystem's steps: start runs at the application's start, unload (may be null) when the
// application is unloaded. Answers true, for the registering constant.
bool RegisterStartupHook(StartupStep start, StartupStep unload);
// Every registered start step, in the order of registration.
void RunStartupHooks();
// Every registered unload step, in the order of registration.
void RunUnloadHooks();
// Adds a subsystem's step for the unload of the last open drawing (its data written back before
// the application may go). Answers true, for the registering constant.
bool RegisterLastDrawingUnloadHook(StartupStep step);
// Every registered last-drawing step, in the order of registration.
void RunLastDrawingUnloadHooks();
