// Filled shapes stay whole through the erasing of a conversion. A filled shape is a blob of ink
// thicker than the pens of the strokes running into it or through it (a note head on a staff
// line, a square marker on a curve, a dot on a wire): its core is the ink at least filledDepth
// (DrawingMeasures, drawing_measures.h) from white paper, and the shape the union of the largest
// squares of ink about its core's pixels. A pin-hole (white enclosed by ink, a few pixels) is ink here: a head with a
// scanner's pin-hole is still a filled head, no ring. Once the entities are chosen, a shape
// that their footprint takes only in part is taken whole when the entities draw it: solids cover
// most of its core, or all but a quarter of it lies within the entities as the drawing shows them
// (a pixel wider each side; a head written as one wide stroke, strokes crossing); its ink beyond
// them all (a serif past a stem's line, a rim the pens or solids fall short of) then stays, no
// entity standing for it. Where keeping a piece of it (joined 8-wise) would cut a core of the
// page's ink (a tenth or more of the core kept and a tenth or more taken), the shape is left
// whole instead, since giving the piece up would lose ink no entity stands for (the crescent of a
// head beyond its solids or its small circle, the arms of a letter touching the next); only a
// piece of a shape more than largestShape pixels across that holds no strokes of its own goes
// with the shape, so that the strokes written along it still take their ink (a beam's end past
// its line); a piece running along many times its own width is a stroke no entity stands for, and
// so is one leaving the written ink at an angle, reaching across its line well past its edge (a
// foot pressed sideways at the end of a leg, where a beam's end runs on within the beam's band).
// Any other such shape is left whole:
// the erasing of the thin strokes through it stops at its rim. A shape more
// than largestShape pixels across (a beam, a clef, a brace) is taken whole only when the
// footprint takes three quarters of it as well, since a long band may be two strokes side by
// side, one of them written; one the entities do not draw is left whole as a small one is;
// else, and when its core runs down more than over an inch (five filled-shape margins: a thick
// border, a heavy wire down the page), it is left as the footprint has it (a staff line running
// along a beam keeps taking its ink). The page is read in windows of rows, and no
// judgement depends on where their edges fall.
// Where the squares of two shapes overlap, each pixel goes with the shape whose square holds it
// deepest, so a shape taken whole never bites into one left whole.
#pragma once

#include <cstddef>

#include "raster/picture/tpicture.h"
#include "raster/rastedit/drawing_measures.h"

// White enclosed by ink (4-connected) of up to this many pixels is a pin-hole, ink to the filled
// shapes; the hollow of an open note head (30 pixels and more at 300 dpi) is no pin-hole.
inline constexpr std::size_t kPinHolePixels = 8;

// Adjusts `footprint` (the pixels the entities take) to take each filled shape of `selection`
// whole or leave it whole; `solids` holds the insides of the solids written, `bodies` every
// entity written a pixel wider each side; `measures` those of the picture recognition read. The
// page is read in windows of about `windowPixels` pixels (more where a band of rows five
// filled-shape margins tall needs more); the answer is the same for any. 1, or 0 when drawing
// into the footprint failed (it may then be adjusted in part).
inline constexpr std::size_t kFilledShapeWindowPixels = std::size_t(1) << 21;
int TakeOrLeaveFilledShapesWhole(const TPicture* selection, TPicture* footprint,
                                 const TPicture* solids, const TPicture* bodies,
                                 const DrawingMeasures& measures,
                                 std::size_t windowPixels = kFilledShapeWindowPixels);

// Marks in `leftWhole` (white, the selection's size) the pixels of each filled shape whose core
// spans more than half largestShape pixels that erasing leaves whole when its footprint is
// `bodies` itself: the large shapes and heavy letters the entities reach into but do not draw.
// 1, or 0 when a picture could not be made or drawn into. `bodies` is only read (the copy it is worked on is made from it).
int MarkLargeShapesLeftWhole(const TPicture* selection, const TPicture* solids, TPicture* bodies,
                             TPicture* leftWhole, const DrawingMeasures& measures,
                             std::size_t windowPixels = kFilledShapeWindowPixels);
