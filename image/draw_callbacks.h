// The engine's display callbacks for the active image: each pass's runs are collected row by row
// and, when the pass ends, set or cleared in the host image of the drawing target (the image
// entity, or the pick image while one exists), so that the host image mirrors the engine's
// working picture.
#pragma once

#include <cstdint>

#include "platform/host/database/object_id.h"

// The engine's context of a display pass: the row being delivered and the run-list buffer.
struct IsmDisplayContext {
  std::int32_t currentRow = 0;
  std::int32_t* runs = nullptr;
};

// Sizes the run-list buffer for the larger side (at least 8192), resets the context and
// installs the callbacks; 0 after reporting when memory ran short.
int IsmPrepareDrawBuffer(double width, double height);
// The callbacks of this file into the engine; the engine's status.
int IsmInstallDrawCallbacks();
// Leaves any selection state and installs the callbacks again; the last status.
int IsmResetDrawing();
// Frees the run-list buffer (at unload).
void IsmFreeDrawBuffer();
// Capacity of the run-list buffer in pairs of columns' worth (elements beyond the two spare).
std::int32_t IsmDrawBufferCapacity();

// The engine's callbacks.
void IsmDrawPen(std::int32_t color, std::int32_t foreground);
int DrawingInitializer(void* context, int rowOffset, int columnOffset, int rows, int columns);
std::int32_t* IsmDrawRowDone(void* context);
int IsmDrawFinish(void* context);

// Sizes the run store to the target's image and marks a pass pending; 0 after a message.
int IsmSetupRunRows(ZcDbObjectId target);
// Pastes the pending pass into the target's host image; 0 without a pass or after a message.
int IsmDraw(ZcDbObjectId target);
// Sets or clears the stored runs of the row in the row's bytes (bit 7 of byte 0 the first
// pixel), clipped to the given width in pixels; answers whether a pixel changed.
bool IsmApplyRowRuns(std::int32_t row, std::uint8_t* bytes, std::int32_t width);
// 1 while collected runs are set, 0 while they are cleared.
std::int32_t IsmPenMark();
