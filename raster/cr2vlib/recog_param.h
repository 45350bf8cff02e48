// The parameter record that steers one recognition run: object size limits, the widest line,
// the line-width classes, the gap limit and the de-segmentation switches, with the defaults of
// the CAD kind (1) and the map kind (2).
#pragma once

#include <cstdint>

constexpr std::uint8_t kRecogCad = 1;
constexpr std::uint8_t kRecogMap = 2;
constexpr int kWidthClassCount = 9;

struct vrRecogParam {
  std::uint8_t kind;
  std::uint8_t spare0;
  std::int16_t resolution;      // dpi
  std::int16_t minObjectSpan;   // pixels
  std::int16_t noiseSpan;       // pixels
  std::int16_t spare1;
  std::int16_t maxLineWidth;    // pixels
  std::int16_t gapLimit;        // pixels; 0 = no gap bridging
  std::int16_t widthClasses[kWidthClassCount];  // ended by -1
  std::int16_t smallMinSpan;
  std::int16_t smallSpan;
  std::int16_t spare2;
  std::int16_t smallListMode;   // 0 drop, 1 small list, 2 raw with the second database
  std::int32_t spatialFlag;
  std::int16_t mapTolerance;
  std::int32_t spare3;
  std::int32_t DesegVec;
  std::int32_t DesegArc;
  std::int32_t junctionCleanup;
};

// A record with the defaults of kind 1 (CAD) or, for any other kind, of the map kind (2), from
// the pooled heap; null after a level-6 report when memory runs out.
vrRecogParam* vrCreateVrRecogParam(int kind);
void vrFreeVrRecogParam(vrRecogParam* param);
// Stores the nine width classes as given (callers pass -1 as the ninth).
void vrSetLineWidthClasses(vrRecogParam* param, int c0, int c1, int c2, int c3, int c4, int c5,
                           int c6, int c7, int c8);
// The defaults of the kind in place; answers -1.
int vrResetVrRecogParam(vrRecogParam* param, int kind);
