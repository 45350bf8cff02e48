// Picking entities of the working drawing from the script. An answer is either an entity's
// handle ("#1F", hexadecimal) or a point: the point picks the last entity in drawing order whose
// extents, widened by the pick aperture, hold it. The aperture is PICKBOX pixels of a view
// VIEWSIZE drawing units high and 600 pixels tall. Selection sets in the modes the editor owns
// ("" and ":S" ask, "W" and "C" take their two corners) are made the same way: the answers
// "W x,y x,y" (entities wholly inside) and "C x,y x,y" (entities touching) choose by window, an
// empty line ends.
#pragma once

#include "platform/host/database/resbuf.h"

typedef double zds_matrix[4][4];

// RTNORM with the entity and the point picked, RTERROR for a miss or Enter (the caller may ask
// again), RTCAN for Escape, RTKWORD for a keyword set by zcedInitGet.
int zcedEntSel(const ZCHAR* prompt, zds_name entity, zds_point point);
// As zcedEntSel; with pickFlag set the point passed in is the pick and no prompt is shown. The
// entities here are never nested in blocks: the transform is the identity and the list of
// containers is empty (null).
int zcedNEntSelP(const ZCHAR* prompt, zds_name entity, zds_point point, int pickFlag,
                 zds_matrix transform, resbuf** containers);
