// Flattening of a page scanned from a bound book, whose text rows and page edges bend towards the
// spine: every column (or, for a page turned by 90 degrees, every row) is resampled about the
// middle so that the dark borders the scanner left, or the top and bottom of the text block,
// become straight. A library operation; nothing in the system calls it.
#pragma once

#include <cstdint>

#include "raster/cleantool/page_context.h"
#include "raster/picture/tpicture.h"

// Variant 1 flattens by the dark borders (the turned form with left and right borders when the
// selector is below 2) and remembers whether that worked; variant 2 flattens by the text block,
// on side 1 (east half of a spread) or 2 (west half), only when the last border flattening did
// not work. Answers 1, or 0 when a file "~ucfg.txt" in the state folder holds 0.
int UncurveImage(PageContext* context, TPicture* picture, int variant, int selector, int side);

// 1 when the page picture was flattened by its top and bottom borders, 0 otherwise (the page is
// then unchanged). Pages split into an upper and a lower page are left to the turned form.
int uncurveImageUsingBorders(PageContext* context);
// The same with the left and right borders; runs only on pages split into an upper and a lower
// page.
int uncurveImageUsingBordersTurned(PageContext* context);
// 1 when done (also when the side has no text block corners to go by), 0 on failure with the
// picture unchanged.
int uncurveImageUsingText(PageContext* context, TPicture* picture, int side);

// One byte per pixel, row by row: 1 black, 0 white. mask holds rows x columns bytes.
void PictureToByteMask(TPicture* picture, std::uint8_t* mask);
// Smooths a profile of n values in place and answers its smallest value.
std::int32_t SmoothProfile(std::int16_t* profile, std::int32_t n);
