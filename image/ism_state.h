// The one active image of the process: its entity and definition, the pick image laid over it
// with the pick definition, and which of the two receives the engine's drawing.
#pragma once

#include "platform/host/database/object_id.h"

class CIsmState {
 public:
  CIsmState() { reset(); }
  virtual ~CIsmState() = default;

  // Every id null, the image entity the drawing target.
  void reset();

  ZcDbObjectId imageId() const { return image_; }
  // Also writes the copy of the id; the definition is not read here (IsmSetActiveImage does).
  void setImageId(ZcDbObjectId id);
  ZcDbObjectId imageCopyId() const { return imageCopy_; }
  ZcDbObjectId imageDefId() const { return imageDef_; }
  void setImageDefId(ZcDbObjectId id) { imageDef_ = id; }
  ZcDbObjectId pickImageId() const { return pickImage_; }
  // Also writes the copy of the id.
  void setPickImageId(ZcDbObjectId id);
  ZcDbObjectId pickImageCopyId() const { return pickImageCopy_; }
  ZcDbObjectId pickDefId() const { return pickDef_; }
  void setPickDefId(ZcDbObjectId id) { pickDef_ = id; }
  ZcDbObjectId drawTargetId() const { return drawTarget_; }
  void setDrawTargetId(ZcDbObjectId id) { drawTarget_ = id; }
  ZcDbObjectId saveDefId() const { return saveDef_; }
  void setSaveDefId(ZcDbObjectId id) { saveDef_ = id; }
  // 1 while the image entity is the drawing target, 2 while the pick image is.
  int targetKind() const { return targetKind_; }
  void setTargetKind(int kind) { targetKind_ = kind; }

 private:
  ZcDbObjectId image_, imageDef_, imageCopy_, pickImage_, pickDef_, pickImageCopy_, drawTarget_,
      saveDef_;
  int targetKind_ = 1;
};

CIsmState& GetIsmState();

// Makes the entity the active image and its definition the active definition; 0 for a null id,
// and 0 with the state unchanged when the entity cannot be opened.
int IsmSetActiveImage(ZcDbObjectId entity);
// How many images were made active so far: a note about an image that was released holds only
// while no image was made active after it.
unsigned long long IsmActivationCount();
// Resets the state after a failed activation.
void IsmResetState();
// 1 when an image and its definition are active; else main prompt 858 and 0.
int IsmCheckActive();
// 1 when the active definition has its image loaded.
int IsmImageDefIsLoaded();
// Reads the active image entity's transform into the pixel-coordinate cache
// (frame/pixel_coordinates.h), then sets the pixel scale of the current image record; 0 without
// an active image entity or when the read fails.
int IsmUpdateTransform();
// The active image's x scale against the placement the configuration gives an image of its
// resolution (ImageRecord::baseUnitsPerInch drawing units an inch): its drawing units per pixel
// times its whole dots per inch over those units. Widths typed in drawing units so come out at
// that width on the image as placed, whatever units the drawing states; the host's own scale
// measures against the drawing's units instead. Read after IsmUpdateTransform.
double IsmPlacedScale();
// Whether the definition being saved is bitonal (organisation 0) or a palette image (1). 0 when
// none is being saved or it cannot be opened.
int IsmSavingDefOrganization(int& bitonal, int& other);
