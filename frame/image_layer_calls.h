// What the frame asks of the image layer above it: writing modified images back when the drawing
// is saved or its document closes, and removing an image definition the frame attached. The
// image layer registers each call from a namespace-scope constant of the file that does the work,
// so the frame names none of its headers; the plug-in module links the whole frame library, so
// every registration is in it.
#pragma once

using SaveModifiedImagesCall = int (*)();
using SaveImagesOnCloseCall = int (*)(int ask);
using RemoveImageDefCall = int (*)(const wchar_t* key);
using CommitStagedImagesCall = int (*)();
using DropStagedImagesCall = void (*)();

// Each answers true, for the registering constant; a later registration replaces the earlier.
bool RegisterSaveModifiedImages(SaveModifiedImagesCall call);
bool RegisterSaveImagesOnClose(SaveImagesOnCloseCall call);
bool RegisterRemoveImageDef(RemoveImageDefCall call);
bool RegisterStagedImageSaves(SaveModifiedImagesCall stage, CommitStagedImagesCall commit,
                              DropStagedImagesCall drop);

// The registered calls' answers. Without a registered call each prints an internal error naming
// what was not done and answers 0.
// Every modified image of the drawing, as the drawing is saved.
int SaveModifiedImages();
// Each modified image the user agrees to (asked in a message box with ask 1), as its document
// closes.
int SaveImagesOnClose(int ask);
// The image definition under the dictionary key, from the drawing.
int RemoveImageDefByName(const wchar_t* key);
// A drawing save in three steps, so that a save that fails leaves the image files as they were:
// every modified image written beside its file as the save begins, put in place of its file once
// the drawing is written, or removed when the save is abandoned.
int StageModifiedImages();
int CommitStagedImages();
void DropStagedImages();
