// The pages of a multi-page TIFF file beyond the first, which the codec neither reads nor writes:
// counted, and carried over as stored when the first page is written anew.
#pragma once

#include <string>

namespace Ztil {

// The pages (directories) of the TIFF file; 0 when it is no TIFF file or cannot be read.
int TiffPageCount(const std::string& path);
// Appends every page of the TIFF file `from` but its first to the TIFF file `to`, each as
// stored: its tags and its coded strips or tiles copied unchanged. Throws ZTILException when a
// page cannot be copied so; `to` is then unfinished and the caller discards it.
void AppendLaterTiffPages(const std::string& from, const std::string& to);

}  // namespace Ztil
