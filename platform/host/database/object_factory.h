// Makes an empty object of a kind named by its DXF name ("LINE", "DICTIONARY"), as entity
// lists and drawing files name kinds; null for a kind this drawing database does not hold.
#pragma once

#include <memory>
#include <string>

#include "platform/host/database/object.h"

std::unique_ptr<ZcDbObject> NewObjectOfKind(const std::wstring& dxfName);
// The same for entities only.
bool IsEntityKind(const std::wstring& dxfName);
