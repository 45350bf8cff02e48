// Fitting a line or a circle to the middles of accepted runs, and measuring a stroke's width from
// a histogram of run widths: what the line, circle and arc run engines share. Everything works on
// the 16-bit columns and rows of the run-list picture at hand.
#pragma once

#include <cstdint>

// Which sums AddMomentPoint keeps.
constexpr std::int8_t kMomentsToSecondOrder = -1;
constexpr std::int8_t kMomentsToThirdOrder = 0;
constexpr std::int8_t kMomentsToFourthOrder = 1;

// The one fit state of the process. The engines run one at a time and keep nothing of their own
// between calls; the passes they call read the fitted figure from here.
struct FigureFitState {
  std::int8_t momentMode;
  std::uint32_t n;
  // Exact sums; 128 bits hold the fourth powers of a 32767 x 32767 band's every pixel.
  __int128 sumX, sumY;
  __int128 sumXX, sumYY, sumXY;
  __int128 sumXXX, sumYYY, sumXXY, sumXYY;
  __int128 sumXXXX, sumYYYY, sumXXYY;
  // The last line fit: the line is A x = B y + C, its unit normal (A, -B) / 32767.
  std::int16_t meanColumn, meanRow;
  std::int16_t a, b;
  std::int32_t lineOffset;
  // Columns by which LineRunTest widens a run.
  std::int32_t lineTolerance;
  // The last circle fit; while a transposed picture is worked on, column and row are exchanged.
  std::int32_t centreColumn, centreRow;
  // 0 = no circle fitted: run widths are then plain lengths.
  std::int16_t radius;
  // Squares of radii near 32767 plus a stroke width overflow 32 bits, so they are kept in 64.
  std::int64_t radiusSquared;
  std::int64_t innerBound, outerBound;
  // +1: the half of the circle with the larger columns; -1: the half with the smaller.
  std::int32_t side;
};

extern FigureFitState FigureFit;

void ResetMoments(std::int8_t mode);
void AddMomentPoint(std::int16_t x, std::int16_t y);
// Orthogonal regression: sets the mean and the normal (A, B); with residualWanted answers the
// mean distance of the points from the line, else 0.
std::int16_t FitLineToMoments(bool residualWanted);
// The algebraic least-squares circle: sets centre and radius (all 0 when there is none); with
// residualWanted (which needs the fourth-order sums) answers the fit's residual, else 0.
std::int16_t FitCircleToMoments(bool residualWanted);

constexpr int kWidthHistogramSize = 100;

// counts[w] counts runs of width w; widths of 100 or more are never counted.
struct WidthHistogram {
  std::int32_t counts[kWidthHistogramSize];
};

void ClearWidthHistogram(WidthHistogram* histogram);
// Counts width w when 0 < w < 100.
void CountWidth(WidthHistogram* histogram, std::int32_t width);
// One more than the most frequent width (the larger width on a tie); 0 for an empty histogram.
std::int32_t DominantWidth(const WidthHistogram* histogram);

// The width across the fitted circle of a run that cuts it, at least 1.
std::int16_t RadialRunWidth(std::int16_t first, std::int16_t length);
// The width of a run as every pass means it: radial while a circle is fitted, else its length.
std::int32_t FigureRunWidth(std::int32_t first, std::int32_t length);

// The nearest integer to the square root of |n|, for values beyond 32 bits as well.
std::int64_t RoundedSquareRootWide(std::int64_t n);

// row -> column of the fitted figure.
using FigureColumn = std::int32_t (*)(std::int32_t row);
// (first, row, length) -> nonzero when the fitted figure accepts the run.
using FigureRunTest = std::int32_t (*)(std::int16_t first, std::int16_t row, std::int16_t length);

std::int32_t LineColumnAtRow(std::int32_t row);
std::int32_t CircleColumnAtRow(std::int32_t row);
std::int32_t LineRunTest(std::int16_t first, std::int16_t row, std::int16_t length);
std::int32_t RingRunTest(std::int16_t first, std::int16_t row, std::int16_t length);

// Exchanges the fitted centre's column and row, before and after work on a transposed picture.
void SwapFitCentre();
