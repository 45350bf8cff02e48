// The de-segmentation passes that the recognition drivers call but that this library does not
// hold yet. Each one works on the current database and, until the pass itself is built here in
// its place, leaves the database exactly as it finds it.
#pragma once

// Hole filling of the current database's first object.
void Fill_holes();
// Reduces every marked record to its one largest owner.
void keep_largest_owner();
// Junction points and crossovers of an extended-integer database.
void process_junction_records();
