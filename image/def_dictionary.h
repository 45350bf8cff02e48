// The drawing's dictionary "JcImageDef_DICT" that keeps the pick definition under
// "JcImage_KEY". Made on the stack for one operation on the working database.
#pragma once

#include "platform/host/database/object_id.h"

class ZcDbRasterImageDef;

inline constexpr const wchar_t* kPickDictionaryName = L"JcImageDef_DICT";
inline constexpr const wchar_t* kPickDefinitionKey = L"JcImage_KEY";

class JcDefDictionary {
 public:
  virtual ~JcDefDictionary() = default;
  // Removes the "JcImage_KEY" entry and erases the object it named; 1 also when there is none.
  int removeImageKey();
  // Removes the object from the dictionary; 0 when the dictionary is missing or refuses.
  int removeEntry(ZcDbObjectId definition);
  // Stores a new definition under "JcImage_KEY" (making the dictionary when missing) and closes
  // it; 0 when an entry is there already or the host refuses.
  int setImageDef(ZcDbRasterImageDef* definition, ZcDbObjectId& id);
};
