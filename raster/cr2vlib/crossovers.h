// Junctions that cannot simply move their links to one point: crossovers, loops and links passing
// through become four-way junctions where they cross, links that end on another link's body
// become T-junctions, and links that meet nobody get junctions of their own. Every rule works on
// the junction work area filled for the junction being processed.
#pragma once

#include "raster/cr2vlib/pairwise_join_table.h"
#include "raster/cr2vlib/vector_records.h"

// The rules of a junction with crossovers, loops or links passing through (its links collected),
// in the order junction processing runs them.
void CrossingPairs(VrRecord* junction);
void RefittedLinksTowardsCrossovers(VrRecord* junction);
void LinksTowardsTJunctionPoints(VrRecord* junction);
void LinksTowardsCrossovers(VrRecord* junction);
void SharedTJunctionPoints(VrRecord* junction);
void PairwiseJoins(VrRecord* junction);
// What the pairwise joins know of the pair A, B whose intersection (x, y) is usable at the
// junction: their ends there (fixed before the joins when marked excluded), whether the point lies
// on each, and their joined, snapped and long states.
PairState DescribePair(VrRecord* junction, VrRecord* a, VrRecord* b, int x, int y);
// The remaining-junction rules for one link with one other record, and for three to six links.
void SingleLinkStep(VrRecord* junction);
void GatherRemainingLinks(VrRecord* junction);
// With more than one other record: a link near the one new junction of two others joins it, then
// the rules above as for one other, with the ends fixed before the pairwise joins.
void CrossoverJunctionStep(VrRecord* junction);
// A junction the earlier steps did not treat (lists empty, links not yet collected): whole
// treatment including the replacement. A junction whose links do not fit the work lists loses
// its crossover references and is otherwise left alone.
void TreatRemainingJunction(VrRecord* junction);
