// The pages of a multi-page TIFF file beyond the first, which the codec neither reads nor writes:
// counted, and carried over as stored when the first page is written anew.
#pragma once

#include <string>

namespace Ztil {

// The pages (directories) of the TIFF file; 0 when it is no TIFF file or cannot be read.
int TiffPageCount(const std::string& path);
// Appends every page of the TIFF file `from` but its first to the TIFF file `to`, each as
// stored: every field (private tags of other programs too) and its coded strips or tiles copied
// unchanged; only offsets into `from` (EXIF and other sub-directories) cannot go along. Throws ZTILException when a
// page cannot be copied so; `to` is then unfinished and the caller discards it.
void AppendLaterTiffPages(const std::string& from, const std::string& to);

// Gives the first page of the TIFF file `to`, just written from the pixels of page `page` of the
// TIFF file `from`, every field of that page that does not say how the pixels are coded or at
// what resolution (texts, position, colour descriptions, private tags): a save changes the
// pixels and what follows them, nothing else. Throws ZTILException when it cannot.
void KeepTiffPageFields(const std::string& from, int page, const std::string& to);

}  // namespace Ztil
