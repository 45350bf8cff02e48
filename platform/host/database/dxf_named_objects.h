// References by handle in a DXF file, and the objects of its named-objects dictionary that the
// drawing keeps.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/database/dxf_group.h"
#include "platform/host/database/dxf_set_aside.h"

class ZcDbDatabase;

// A handle as files and extended data write it (hexadecimal, blanks around it allowed as around
// every number of the file); 0 when it is not one.
std::uint64_t DxfHandleValue(const std::wstring& text);

// Groups that name objects by the file's handles (their text, the id null), naming the objects
// read (`objects`: the file's handle -> the object); a reference to an object the drawing does
// not keep is left out.
DxfGroupList ResolvedDxfReferences(const DxfGroupList& groups, const std::map<std::uint64_t, ZcDbObjectId>& objects);

// A dictionary's entries as the file gives them: each key (group 3) with the handle that
// follows it (350, or 360 for an entry the dictionary owns).
std::vector<std::pair<std::wstring, std::uint64_t>> DxfDictionaryEntries(const DxfGroupList& groups);

// The file's root dictionary: the first DICTIONARY of its OBJECTS section; null when none.
const SetAsideObject* DxfRootDictionary(const std::vector<SetAsideObject>& fileObjects);

// The keys of the file's image dictionary (the root dictionary's entry "ACAD_IMAGE_DICT") by the
// handles of the image definitions they name; the first key of a definition named twice.
std::map<std::uint64_t, std::wstring> DxfImageDefinitionKeys(const std::vector<SetAsideObject>& fileObjects);

// The objects the file's root dictionary (the first DICTIONARY of its OBJECTS section) names
// under keys the DXF writer does not make itself, and the objects those dictionaries name, join
// the drawing's named-objects dictionary under the same keys: dictionaries as dictionaries, kinds
// the drawing has a class for through it, any other kind as a kept object. An entry the drawing
// holds already, one that names no object of the file, a dictionary within itself, and an
// object its class refuses are left out. `objects` (the file's handle -> the object) gains them.
void KeepNamedObjects(ZcDbDatabase& db, const std::vector<SetAsideObject>& fileObjects,
                      std::map<std::uint64_t, ZcDbObjectId>& objects);
