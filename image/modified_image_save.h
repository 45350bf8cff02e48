// Writing modified images back to their files: every modified bitonal image of the drawing at a
// drawing save, each one the user agrees to when its document closes, and the image that JSAVE
// writes under a chosen name. At drawing load, image files that cannot be read and written are
// reported.
#pragma once

#include <optional>
#include <string>

#include "platform/host/database/object_id.h"

// 1 when every save tried succeeded (also when nothing was modified); 0 without an image
// dictionary, with an empty one, or after a failed save (the walk goes on).
int IsmSaveModifiedImages();
// The same walk for a drawing save that may still fail: each modified image is written to a new
// file beside its own, which IsmCommitStagedImages puts in its place once the drawing is
// written and IsmDropStagedImages removes when it is not. Answers as IsmSaveModifiedImages;
// images staged before and not yet committed are dropped first.
int IsmStageModifiedImages();
// 1 when every staged image took its file's place; a failure is reported with the file name.
int IsmCommitStagedImages();
void IsmDropStagedImages();
// Asks about each modified image (a message box with ask 1, else the command line) and writes
// those the user agrees to. 1 when the walk ended or the user cancelled; 0 after a failed save,
// which ends the walk.
int IsmSaveImagesOnClose(int ask);
// Main prompt 1165 once when an image file of a writable drawing cannot be read and written.
int IsmCheckMissingImageFiles();
// The image JSAVE writes: chosen by the user; its definition becomes the definition being saved.
// Answers the name to offer (the file's, or the dictionary key of an image without a file).
std::optional<std::wstring> IsmChooseSaveTarget(int dialog);
// Writes the definition being saved to the file with the writer code; 0 when none is set.
int IsmWriteSavingDef(int unused, const wchar_t* fileName, int writerCode);
// Writes the definition being saved to the file in the format it was read from; 1/0 after
// reporting the failure (in a prompt line with the message flag, else on the command line).
int IsmSaveSavingDefAs(int message, const wchar_t* fileName, const wchar_t* extension);
// Writes the entity's definition next to its file as ".cg4" (a name without extension gets the
// configured output extension) in the format it was read from; 1/0.
int IsmSaveAsCals(ZcDbObjectId entity);
// The image module's start-up hook: there is nothing to prepare.
void IsmAppInitHook();
