#include "frame/shared_buffers.h"

wchar_t SharedPromptBuffer[kSharedPromptCapacity];
wchar_t CommandPromptBuffer[kSharedPromptCapacity];
geoPoint SelectionVertexBuffer[kSelectionVertexCapacity];
