// Attribute definitions met by the entity walk: a single-line definition goes back to the walk,
// which draws it like a TEXT; a multi-line one is burnt through a temporary MTEXT placed where
// the enclosing block references put it, erased again after it was drawn. Answers follow the
// walk: 0 done (or nothing to draw), 2 failed.
#pragma once

#include <cstdint>

#include "platform/host/database/entity.h"
#include "rasterize/transform_chain.h"

class ZcDbMText;

// drawAsText becomes 1 when the walk is to draw the definition as single-line text itself.
int RasterizeAttributeDefinition(const std::int64_t* entity, const TransformChain* chain, int pen,
                                 int& drawAsText);
// A multi-line attribute of a block reference: its embedded text burnt like a multi-line
// definition's, in the coordinates of the space that holds the reference (an invisible one draws
// nothing).
int RasterizeMultiLineAttribute(const std::int64_t* entity, const TransformChain* chain, int pen);
// Takes over the free MTEXT `source` (deleted here): a copy with the given contents (null: the
// source's) is appended to model space, placed and burnt, and erased again.
int RasterizeMTextCopy(ZcDbMText* source, const wchar_t* contents, const TransformChain* chain, int pen);
// The MTEXT, open in the drawing, moved by the chain (scaled by the product of its x scales and
// turned about the origin, then moved to the chain's image of the origin), closed and burnt.
int PlaceAndRasterizeMText(ZcDbMText* mtext, const TransformChain* chain, int pen);

// The entity opened for read when it is of the class (any entity for ZcDbEntity); otherwise the
// message (the entity's missing object, an open that failed, or its class) and null.
ZcDbEntity* OpenEntityOfClassChecked(const std::int64_t* entity, bool (*isOfClass)(const ZcDbEntity*));
template <class T>
T* OpenEntityOfClass(const std::int64_t* entity) {
  return static_cast<T*>(
      OpenEntityOfClassChecked(entity, [](const ZcDbEntity* object) { return dynamic_cast<const T*>(object) != nullptr; }));
}
