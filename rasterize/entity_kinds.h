// Entity kinds of the rasterizing walk: the index of the type name in the entity-type keyword
// table.
#pragma once

#include <string>

enum EntityKind : int {
  kOldPolyline = 0, kArc = 1, kCircle = 2, kLine = 3, kBlockReference = 4, kBlockEnd = 5,
  kShape = 6, kText = 7, kDimension = 8, kPoint = 9, kSolid = 10, kTrace = 11,
  kAttributeDefinition = 12, kAttribute = 13, kSequenceEnd = 14, kMultilineText = 15,
  kEllipse = 17, kRay = 19, kConstructionLine = 20, kSpline = 21, kTolerance = 22,
  kLightPolyline = 23, kHatch = 24, kUncounted = 29,
};

// The kind of a type name: -1 unknown.
int EntityKindOf(const std::wstring& type);
