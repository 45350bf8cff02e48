// The record of one page being cleaned, its builders and release, the object classes through
// which the cleaning passes hand their decisions on, and the lifting of one object's pixels.
#pragma once

#include <cstdint>

#include "raster/cleantool/object_sets.h"
#include "raster/picture/tpicture.h"
#include "raster/rastedit/cleaning_tally.h"
#include "raster/rastedit/rast_graphics_context.h"

// Object classes (the mark byte of an object).
enum ObjectClass : std::uint8_t {
  kClassNone = 0,
  kClassRowMember = 1,
  kClassRejected = 2,
  kClassKept = 4,
  kClassCreaseCandidate = 7,
  kClassDotted = 8,
  kClassLarge = 16,
  kClassCreasePart = 32,
  kClassNoise = 64,
};

// Records of the later passes, held here by pointer only.
struct TextRow;
struct TextRegion;
struct TextColumn;
struct CreaseRecord;
struct ObjectArray;

constexpr int kRowStatistics = 12;

struct PageContext {
  std::int32_t boxXmin, boxYmin, boxXmax, boxYmax;  // the page box, inclusive
  std::int32_t width, height;
  TPicture* picture;  // not owned
  scObject* objects;
  scObject** objectArray;
  std::int32_t objectCount;
  scObject* pictureMembers;
  void* rowAreas;
  void* blockAreas;
  scObjectSet* sets;
  scObjectSet* rowMaskSets;
  CellGrid grid;
  TextRow* rows;
  TextRow** rowArray;
  std::int32_t rowCount;
  TextRegion* regions;
  std::int32_t regionCount;
  TextColumn* columns;
  std::int32_t columnCount;
  std::int32_t* workA;  // 2 x dpi entries each
  std::int32_t* workB;
  std::int32_t minimumObjectSize;
  std::int32_t dpi;
  std::int32_t smoothingRadius;
  std::int32_t rowStatistics[kRowStatistics];
  GraphicsContext* drawing;
  std::int32_t graphics;
  void** traceArray;
  std::int32_t traceCapacity;
  std::int32_t threeQuarterInch;
  std::int32_t sizeClass;
  ObjectArray* arrayPool;
  std::int32_t thickStroke;
  std::int32_t largeMinimum;
  CreaseRecord* crease;
  double contentBox[4];
  double creaseLength[2];
  std::int32_t transposed;
  std::int32_t text;
  std::int32_t noDeskew;
  HANDLE heap;  // the page heap that holds the record
  CleaningTally* tally;  // what the erasures took, added up; null when nobody asked
};

// Mode bits of the page cleaning as the context reads them.
constexpr int kModeLargeMinimum = 1;
constexpr int kModeOutsideOnly = 2;
constexpr int kModeAnalysisOnly = 4;
constexpr int kModeNoDeskew = 8;
constexpr int kModeText = 16;

// The process-wide flags of the page being cleaned, set by NewPageContext.
struct PageCleaningFlags {
  int analysisOnly;
  int outsideOnly;
};
const PageCleaningFlags& CleaningFlags();

// 0 up to 9 inches on the longer side, then one more for each of 15, 20, 31 and 40 exceeded.
std::int32_t PageSizeClass(const TPicture* picture);

// Size class, transposition of a landscape page of class 1, then the context; null (with the
// picture as it was) on failure.
PageContext* PreparePage(TPicture* picture, int mode);
PageContext* NewPageContext(TPicture* picture, int mode);
// Releases everything the context holds and turns a transposed page back.
void FreePageContext(PageContext* context);

// Moves the object's pixels from the source into the destination, or only erases them when the
// destination is null; 1, or 0 with the source keeping the object.
int LiftObject(TPicture* destination, TPicture* source, const scObject* object);
