/*
 * Keeps the layer records in a reallocated array of pointers held in the engine state. Slots are
 * appended one at a time, while records are allocated when a number is first asked for, so a slot
 * inside the table may be null.
 */
#include "raster/rastedit/redit_layer_table.h"

#include <cstdlib>

#include "raster/rastedit/redit_handler_steps.h"

namespace {

constexpr int kLayerTableStep = 8;
// Far more layers than an application opens (one per image, one per colour of a separation); a
// number beyond it would only grow the table without end.
constexpr int kMostLayers = 65536;

}  // namespace

int GrowLayerTable() {
  RasterEditState& e = Engine();
  // Memory is needed when the count is a multiple of 8: at 0 the null table makes realloc allocate
  // 8 slots, at 8 it grows to 16.
  if (e.layerCount % kLayerTableStep == 0) {
    auto* grown = static_cast<RasterLayer**>(std::realloc(
        e.layerTable, sizeof(RasterLayer*) * std::size_t(e.layerCount + kLayerTableStep)));
    if (grown == nullptr) return 0;
    e.layerTable = grown;
  }
  e.layerTable[e.layerCount] = nullptr;
  e.layerCount += 1;
  return 1;
}

RasterLayer* FindLayer(int number) {
  const RasterEditState& e = Engine();
  if (number < 0 || number >= e.layerCount) return nullptr;
  return e.layerTable[number];
}

RasterLayer* GetLayerRecord(int number) {
  RasterEditState& e = Engine();
  if (number < 0 || number >= kMostLayers) return nullptr;
  // Asking for layer 10 of an empty table appends 11 slots, 0 to 10.
  while (number >= e.layerCount) {
    if (GrowLayerTable() == 0) return nullptr;
  }
  if (e.layerTable[number] == nullptr) {
    e.layerTable[number] = static_cast<RasterLayer*>(std::calloc(1, sizeof(RasterLayer)));
  }
  return e.layerTable[number];
}

void CloseCurrentLayer() {
  RasterEditState& e = Engine();
  // This runs while the record still exists, because it clears the image and text held there.
  CloseWorkImage();
  if (e.currentLayer != nullptr) {
    // The slot is emptied if it still holds this very record; otherwise another layer would be
    // lost.
    if (e.currentLayerIndex >= 0 && e.currentLayerIndex < e.layerCount &&
        e.layerTable[e.currentLayerIndex] == e.currentLayer) {
      e.layerTable[e.currentLayerIndex] = nullptr;
    }
    std::free(e.currentLayer);
    e.currentLayer = nullptr;
  }
  while (e.layerCount > 0 && e.layerTable[e.layerCount - 1] == nullptr) e.layerCount -= 1;
  if (e.layerCount == 0) {
    // The null pointer lets GrowLayerTable start again from count 0.
    std::free(e.layerTable);
    e.layerTable = nullptr;
  }
}
