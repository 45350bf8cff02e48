// What a drawing holds for its user, as a digest: two states with equal digests differ in
// nothing a save would be needed for.
#pragma once

#include <cstddef>

class ZcDbDatabase;

// The digest of the drawing's saved form without the handle counter, erased objects and helper
// image definitions: a definition that names no file and that no live object but a dictionary
// refers to shows nothing and saves no image (the plug-in keeps its selection overlay in one,
// whose erased entity may still name it), and the dictionaries left holding only such
// definitions or erased objects go with them.
std::size_t DrawingDigest(const ZcDbDatabase& database);
