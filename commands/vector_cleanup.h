// Clean-up of the vector entities a conversion leaves: one radius for circles and arcs (JCALIKE),
// rising contour elevations (JCELEV), common centres (JCONCEN), collinear lines joined (JJOIN),
// arrowhead solids erased (JRAHEAD), a line trimmed, extended or cornered (JRELIMIT) and lines
// squared onto the axes (JVSKEW). They work on host entities, mostly through the host's own
// editing commands; none touches the raster image.
#pragma once

#include <cstdint>

#include "platform/host/database/resbuf.h"

// Values kept from one run to the next.
extern std::int32_t CalikeDiameterMode;  // 1 while JCALIKE asks the size as a diameter
extern double SkewTolerance;             // JVSKEW's angle tolerance in degrees
extern zds_name TriangleSolidSet;        // the solids SelectSolids found last

// Makes a new TriangleSolidSet of the members of the set whose third and fourth corners are
// the same point in x and y (three-cornered solids).
void SelectSolids(const zds_name set);

// Command handlers, registered with the frame's command table; their answers are ignored.
int CmdJCELEV();
int CmdJRAHEAD();
int CmdJRELIMIT();
int CmdJJOIN();
int CmdJVSKEW();
int CmdJCONCEN();
int CmdJCALIKE();
