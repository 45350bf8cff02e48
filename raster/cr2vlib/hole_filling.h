// Clean-up of thick strokes and filled areas in a pixel-form database. Recognition leaves them
// as blobs joined by very short links and leaves small holes as tiny loops; the links' pixel
// mass is given back to the junctions. After the topological joins, compounds that merely repeat
// one of their pieces are dropped, short wide pieces shared by two compounds collapse into their
// junctions, and closed compounds whose junction no longer knows their pieces become plain
// closed links.
#pragma once

// Over every object from the current database's first one: loop lines and pairs of twin lines of
// weight 10 or less are removed, their weight going to the junction; a twin pair's two blobs
// become one.
void Fill_holes();
// Over the current object (first and work object): degenerate compounds, short wide shared
// pieces, loop pieces and orphaned closed compounds. Running out of memory for its list is logged
// at level 6 (code 6) before anything changes.
void Merge_adjacent_blobs();
