// The buffers the commands share for prompts they format and for the vertices of shapes and
// lists they hand to the engine. Every writer stops at a buffer's capacity.
#pragma once

#include "raster/picture/geometry/geo_records.h"

inline constexpr int kSharedPromptCapacity = 1024;
inline constexpr int kSelectionVertexCapacity = 128;

extern wchar_t SharedPromptBuffer[kSharedPromptCapacity];
extern wchar_t CommandPromptBuffer[kSharedPromptCapacity];
extern geoPoint SelectionVertexBuffer[kSelectionVertexCapacity];
