// Settling compounds that cover the same pieces after the joining passes, so that compounds meet
// end to end: loop pieces no compound starts at are dropped, a compound made only of pieces of
// another is deleted, two compounds that end on one shared piece split it at a new node, and two
// that overlap over a run of pieces are cut apart at a junction or inside a piece; two that end
// together and part at a junction keep the shared run in one of them; of two that cross along a
// shared run, one mostly lying on the other is undone. Pixel form.
#pragma once

#include "raster/cr2vlib/vector_records.h"

// Over the current database's lines, bent lines and arcs.
void Resolve_shared_pieces();
// Each answers 1 when it changed the database, else 0.
int Dissolve_contained_compound(VrRecord* piece, VrRecord* a, VrRecord* b);
int Split_shared_end_piece(VrRecord* piece, VrRecord* a, VrRecord* b);
int Cut_overlapping_compounds(VrRecord* piece, VrRecord* a, VrRecord* b);
// Two compounds that end together and part at a junction: the one with fewer pixels gives up
// the shared run and ends at the junction, or dissolves when one piece is all it keeps.
int Cut_forked_compounds(VrRecord* piece, VrRecord* a, VrRecord* b);
// Two compounds that cross along a shared run (both go on past both its ends): the one with fewer
// pixels is undone into its pieces when the run holds at least half of them.
int Undo_crossing_compound(VrRecord* piece, VrRecord* a, VrRecord* b);
// Reverses the piece when needed so that it runs like the compound.
void Orient_piece_to_compound(VrRecord* piece, const VrRecord* compound, int x, int y);
