// The host's drag class: a command derives a jig, and drag() samples the cursor through the
// jig's sampler, lets update() move its preview entity, and ends when the user picks a point.
//
// Headless: "@drag S..." queues cursor samples that the next drag replays first, one sampler
// call each, in the order given (a directive runs when the next answer is read, so the samples
// are given before the answer that starts the drag): a sample "X,Y" is a cursor position typed like an answer (user
// coordinates), a sample "D" a distance from the drag's base point. update() runs after every
// sample the sampler answers kNormal for. The drag then ends with the next answer of the script:
// a point (or a distance, for acquireDist) ends it normally, Enter with kNull, Escape or the end of
// the script cancel it. The drag's samples, the sampler's answers and the preview's geometry
// after the last update are kept for "@dump drag".
#pragma once

#include <string>
#include <vector>

#include "platform/host/database/entity.h"
#include "platform/host/database/geometry_types.h"
#include "platform/host/database/resbuf.h"

class ZcEdJig {
 public:
  enum DragStatus { kNoChange = -6, kCancel = -4, kOther = -3, kNull = -1, kNormal = 0 };
  enum UserInputControls {
    kAccept3dCoordinates = 0x80,
    kNoNegativeResponseAccepted = 0x40,
    kNoZeroResponseAccepted = 0x20,
  };
  enum CursorType { kCrosshair = 0 };

  ZcEdJig() = default;
  virtual ~ZcEdJig() = default;

  void setDispPrompt(const ZCHAR* prompt);
  // Samples until the user picks: kNormal, kNull for Enter, kCancel when cancelled.
  DragStatus drag();

  virtual DragStatus sampler() = 0;
  virtual bool update() = 0;
  virtual ZcDbEntity* entity() const = 0;

  // The cursor in world coordinates; the base point is a world point too.
  DragStatus acquirePoint(ZcGePoint3d& point, const ZcGePoint3d& base);
  DragStatus acquireDist(double& distance, const ZcGePoint3d& base);
  void setUserInputControls(int controls) { controls_ = controls; }
  int userInputControls() const { return controls_; }
  void setSpecialCursorType(int cursor) { cursor_ = cursor; }
  int specialCursorType() const { return cursor_; }

 private:
  struct Sample {
    bool isDistance = false;
    ZcGePoint3d point;  // world
    double distance = 0;
  };
  DragStatus acquired(DragStatus status);

  const ZCHAR* prompt_ = L"";
  int controls_ = 0;
  int cursor_ = -1;
  bool sampling_ = false;
  Sample sample_;
  DragStatus ending_ = kNormal;
};

namespace jovhost {

// What the last drag did: the sampler's answer to each queued sample and to the final input,
// how often update() ran, and the preview entity's geometry at the end ("" without one).
struct DragRecord {
  std::vector<int> samplerAnswers;
  int updates = 0;
  int userInputControls = 0;
  int cursor = -1;
  std::wstring prompt;
  std::wstring preview;
  int result = 0;
};
const DragRecord& LastDrag();
// The geometry of a preview entity as one line of text: arcs, circles, light polylines, lines
// and points with their colour and line type scale.
std::wstring DescribePreview(const ZcDbEntity* entity);

}  // namespace jovhost
