// The fixed point of the conversion's records: the primitives the recognition hands to the passes
// (and the extended records they come from) hold positions, radii and pens in whole units of
// 1/1024 pixel, fine enough that a rounding never moves a stroke and coarse enough that a page of
// any size fits 32 bits.
#pragma once

// Record units in one pixel.
inline constexpr double kR2vUnit = 1024;
