// Reading the groups of an entity's definition list for the geometry handlers.
#pragma once

#include <string>

#include "platform/host/database/resbuf.h"
#include "rasterize/entity_geometry.h"

// The first node of the group, or null.
const resbuf* FindGroup(const resbuf* list, int code);
// The value of the group when the list holds it, else the fallback.
double GroupReal(const resbuf* list, int code, double fallback);
int GroupInt(const resbuf* list, int code, int fallback);
geoPoint GroupPoint(const resbuf* list, int code, geoPoint fallback);
std::wstring GroupText(const resbuf* list, int code);

// The pen width of an entity that reads its own colour: in pen-table mode a colour other than 0
// takes its pen's width, otherwise the walk's width stands.
int EntityPenWidth(const EntityDrawInput& input, int colour);
