// Copies of entities: what the host's explode makes of a block's members.
#pragma once

#include <memory>

#include "platform/host/database/entity.h"

// A new entity, in no drawing yet, of the source's kind with its definition (layer, colour and
// line type included) and extended data; null when the copy cannot take the definition.
std::unique_ptr<ZcDbEntity> CopyOfEntity(const ZcDbEntity& source);
