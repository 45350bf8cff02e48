/*
 * Keeps the process-wide conversion state and the helpers that fill its direction lists, tally a
 * run's entities and seed the gap jump once.
 */
#include "vectorize/vector_run_state.h"

#include "frame/configured_settings.h"
#include "frame/dcl_dialogs.h"

DirectionLists ConversionDirections;
VectorRunState VectorRun;

void AppendDirectionItems(geoPoint* list, std::int32_t* count, const geoPoint* items, int n) {
  // The capacity is even, so a list filled only in pairs never ends on half a pair.
  for (int i = 0; i < n && *count < kDirectionItemCapacity; ++i) list[(*count)++] = items[i];
}

void ResetVectorCounters() {
  for (std::int32_t& counter : VectorRun.counters) counter = 0;
  VectorRun.unwritten = 0;
}

bool ConversionWritten() {
  std::int32_t written = 0;
  for (const std::int32_t counter : VectorRun.counters) written += counter;
  // Finding nothing (0 written, 0 unwritten) counts as success; 0 written with 3 unwritten does
  // not.
  return written > 0 || VectorRun.unwritten == 0;
}

void ApplyConfiguredGapJump() {
  static bool applied = false;
  if (applied) return;
  // Latched before the test below, so a zero setting also uses up the single attempt.
  applied = true;
  if (ConvertSetting73 != 0) ConversionSettings.gapJump = ConvertSetting73;
}
