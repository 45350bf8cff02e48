// A host class to test objects against, in the form the stand-in host's run-time casts take.
#pragma once

#include "platform/host/database/object.h"

using ObjectClassTest = bool (*)(const ZcDbObject* object);

template <class T>
bool IsObjectOf(const ZcDbObject* object) {
  return dynamic_cast<const T*>(object) != nullptr;
}
