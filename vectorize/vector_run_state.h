// The state the conversion and tracing commands keep for the life of the process besides the
// dialog's settings (frame/dcl_dialogs.h): the reference directions and grid directions given by
// picking, the grid switch, and what the current run's entity writer needs to know.
#pragma once

#include <cstdint>

#include "raster/picture/geometry/geo_records.h"

// Reference and grid directions are kept as pairs of items {origin x, origin y} (grid: {-1, unset})
// and {angle in radians, spacing in pixels}; at most this many items each.
inline constexpr int kDirectionItemCapacity = 20;

struct DirectionLists {
  // The reference directions; their count is ConversionSettings.referenceCount, which the dialog's
  // snap tiles set to 0 to empty the list.
  geoPoint directions[kDirectionItemCapacity];
  geoPoint grid[kDirectionItemCapacity];
  std::int32_t gridCount = 0;
  std::int32_t gridSnap = 0;  // 1: the grid items lead the rectify list
};
extern DirectionLists ConversionDirections;

// Appends items while the list holds fewer than its capacity; the rest are dropped.
void AppendDirectionItems(geoPoint* list, std::int32_t* count, const geoPoint* items, int n);

// What the entity writer and the commands share about the current (or last) run.
struct VectorRunState {
  std::int32_t smoothMode = 0;      // 1 while a smoothing run draws into the raster
  std::int32_t edgeMode = 0;        // 1 while an edge conversion runs
  std::int32_t replayAborted = 0;   // a raster drawing of the replay failed, or a list could not be made
  std::int32_t replayFailure = 0;   // the engine's answer to the drawing that failed
  std::int32_t smoothRunCount = 0;  // accepted smoothing inputs; restarts at 1 after 10
  const wchar_t* entityLayerName = nullptr;  // layer of plain entities; null: the current layer
  std::int32_t lastTracePickMode = 2;        // pick mode of tracing kept between runs
  std::int32_t counters[5] = {0, 0, 0, 0, 0};  // entities written, by basic kind 1 to 5
  std::int32_t unwritten = 0;  // primitives the drawing refused or no entity could hold
};
extern VectorRunState VectorRun;

void ResetVectorCounters();

// Whether a conversion that ran did its work: the drawing took what the run found. A primitive
// the drawing refused was reported as it came and kept its pixels, so nothing of the page is
// lost and the entities written stay; only a run whose every primitive was refused did nothing.
bool ConversionWritten();

// The gap jump of the settings starts at the configured value (when one is configured) the first
// time a conversion asks for it.
void ApplyConfiguredGapJump();
