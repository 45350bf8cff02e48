// The temporary marks of the control-point warp: for every pair a line from its source to its
// destination and a point entity at each end, shown while PDMODE draws points as a circle around
// a cross; and the point display the drawing had before.
#pragma once

#include "platform/host/database/object_id.h"

// One entry per pair, in pair order.
extern ZcDbObjectIdArray WarpMarkerLines;
extern ZcDbObjectIdArray WarpSourceMarks;
extern ZcDbObjectIdArray WarpDestinationMarks;

inline constexpr int kSourceMarkColour = 2;
inline constexpr int kDestinationMarkColour = 5;

// A line between the two points (z 0) in model space of the working drawing, in the current
// image's highlight colour; the null id when it cannot be made.
ZcDbObjectId AddMarkerLine(const double start[2], const double end[2]);
// A point entity at the position in the colour; the null id when it cannot be made.
ZcDbObjectId AddMarkerPoint(const double position[2], int colour);
// Erases the line and both marks of every pair index below n that has them; the lists keep
// their entries.
void EraseWarpMarkers(int n);
// Erases the line and both marks of the pair index i.
void EraseWarpPairMarkers(int i);

// The drawing's PDMODE and PDSIZE as found, switched to the markers' style and put back.
class WarpPointDisplay {
 public:
  WarpPointDisplay();
  // PDMODE 34, PDSIZE -2.
  void ShowMarkers();
  // The values found, when they were changed.
  void Restore();

 private:
  short mode_ = 0;
  double size_ = 0;
  bool changed_ = false;
};
