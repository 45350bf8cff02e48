// What the frame asks of the image layer above it: writing modified images back when the drawing
// is saved or its document closes, removing an image definition the frame attached, and the
// steps it runs at fixed points of the life cycle and of every host command. The
// image layer registers each call from a namespace-scope constant of the file that does the work,
// so the frame names none of its headers; the plug-in module links the whole frame library, so
// every registration is in it.
#pragma once

#include <initializer_list>

using StageModifiedImagesCall = int (*)();
using SaveImagesOnCloseCall = int (*)(int ask);
using RemoveImageDefCall = int (*)(const wchar_t* key);
using CommitStagedImagesCall = int (*)();
using DropStagedImagesCall = void (*)();

// Each answers true, for the registering constant; a later registration replaces the earlier.
bool RegisterSaveImagesOnClose(SaveImagesOnCloseCall call);
bool RegisterRemoveImageDef(RemoveImageDefCall call);
bool RegisterStagedImageSaves(StageModifiedImagesCall stage, CommitStagedImagesCall commit,
                              DropStagedImagesCall drop);

// The registered calls' answers. Without a registered call each prints an internal error naming
// what was not done and answers 0.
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

// The image layer's steps that the frame runs by name.
enum class ImageLayerStep {
  kReleaseAllImages,        // every image closed and the active image released
  kStartDrawing,            // the raster side's start for each drawing that is loaded
  kDraftImageQuality,       // the drawing's image quality set to draft
  kCheckMissingImageFiles,  // the drawing's images whose files are gone reported
  kConvertImagesToTiff,     // the drawing's images of foreign file types converted
  kFreeDrawBuffer,          // the display's drawing buffer freed, as the application unloads
  kRecordLastEntity,        // the drawing's last entity remembered, as a host command starts
  kReleaseIfPending,        // the release a host command asked for, as it ends
  kClearPendingRelease,     // that request forgotten, as any host command ends
  kConvertAfterCommand,     // images a host command attached in foreign file types converted
  kActiveImageLoaded,       // 1 when the active image's host definition has its image loaded
  kActivateImage,           // the image activation command, for a command that needs an image
  kForgetClosingDrawing,    // what the image layer keeps of the working drawing dropped, as it closes
  kLast = kForgetClosingDrawing,  // the frame's table of steps is as long as this says
};
using ImageLayerStepCall = int (*)();

struct ImageLayerStepRegistration {
  ImageLayerStep step;
  ImageLayerStepCall call;
};

// Answers true, for the registering constant; a later registration replaces the earlier.
bool RegisterImageLayerSteps(std::initializer_list<ImageLayerStepRegistration> steps);
// The registered step's answer. Without a registered step prints an internal error and answers 0.
int RunImageLayerStep(ImageLayerStep step);
