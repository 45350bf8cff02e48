// The host's drag class: a command derives a jig, and drag() samples the cursor through the
// jig's sampler, lets update() move its preview entity, and ends when the user picks a point.
//
// Headless: the pick that ends the drag is the next answer of the script (a point, or a
// distance for acquireDist); "@drag x,y" lines queued before it are cursor positions the jig
// sees first, one sampler call each. Escape (or the end of the script) cancels the drag.
#pragma once

#include "platform/host/database/entity.h"
#include "platform/host/database/geometry_types.h"
#include "platform/host/database/resbuf.h"

class ZcEdJig {
 public:
  enum DragStatus { kNoChange = -6, kCancel = -4, kOther = -3, kNormal = 0 };
  enum UserInputControls {
    kAccept3dCoordinates = 0x80,
    kNoNegativeResponseAccepted = 0x40,
    kNoZeroResponseAccepted = 0x20,
  };
  enum CursorType { kCrosshair = 0 };

  ZcEdJig() = default;
  virtual ~ZcEdJig() = default;

  void setDispPrompt(const ZCHAR* prompt);
  // Samples until the user picks: kNormal, or kCancel when the drag was cancelled.
  DragStatus drag();

  virtual DragStatus sampler() = 0;
  virtual bool update() = 0;
  virtual ZcDbEntity* entity() const = 0;

  DragStatus acquirePoint(ZcGePoint3d& point, const ZcGePoint3d& base);
  DragStatus acquireDist(double& distance, const ZcGePoint3d& base);
  void setUserInputControls(int controls) { controls_ = controls; }
  int userInputControls() const { return controls_; }
  void setSpecialCursorType(int cursor) { cursor_ = cursor; }

 private:
  const ZCHAR* prompt_ = L"";
  int controls_ = 0;
  int cursor_ = 0;
  // The cursor position of the sample under way.
  bool sampling_ = false;
  bool cancelled_ = false;
  ZcGePoint3d sample_;
};
