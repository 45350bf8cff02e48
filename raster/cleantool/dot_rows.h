// Dots that are content: the dots of a leader (a row of like dots at a steady pitch, across or
// down the page) and a dot that ends a text row. The final erasure would take them for specks
// when no earlier pass claimed them; here they get the dotted class, which it keeps.
#pragma once

#include <cstdint>

#include "raster/cleantool/page_context.h"

// Marks the leader dots and the row-ending dots among the objects the final erasure would remove;
// answers how many it marked.
std::int32_t KeepContentDots(PageContext* context);
