// The smoothing collector: a smoothing run hands its primitives to CollectVectorPrimitive, which
// keeps them until ReplayCollectedVectors draws them back into the raster through the entity
// writer (or only drops them).
#pragma once

// 1, or 0 when a list could not be made (the replay is then marked as failed).
int CollectVectorPrimitive(int kind, void* data);
// With replay 1 every kept primitive goes to WriteVectorEntity in the order collected, the
// plain primitives first, then the polylines in pieces of at most 127 points; in every case both
// lists are freed. Answers 1.
int ReplayCollectedVectors(int replay);
