// Drawing files: the database's own JSON form, which holds every object (dictionaries,
// reactors and draw order included) and reloads exactly, and DXF for other CAD programs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <string>

class ZcDbDatabase;

// Reading a drawing takes several times its size in memory, so a drawing file may have no more
// bytes than this; saves keep to it too, so that every drawing saved can be opened again.
constexpr std::uintmax_t kMaxDrawingFileBytes = std::uintmax_t(256) << 20;

// Reads the drawing named by the path, by its extension (".json" or ".dxf", any case). On
// failure answers null and sets the error to a one-line text naming the file and what is
// wrong; nothing else is touched, so the caller's current drawing stays as it was. A file
// larger than `largest` bytes is refused.
std::unique_ptr<ZcDbDatabase> OpenDrawingFile(const std::string& path, std::string& error,
                                              std::uintmax_t largest = kMaxDrawingFileBytes);
// Writes the drawing by the path's extension through a temporary file beside it that then
// replaces the target, so a failed save leaves the old file. A drawing whose file would be
// larger than `largest` bytes is not saved. False with the error on failure.
bool SaveDrawingFile(ZcDbDatabase& database, const std::string& path, std::string& error,
                     std::uintmax_t largest = kMaxDrawingFileBytes);

// The JSON form in memory, image files named from the folder given (absolute; empty: as they
// are). The reader's errors start with the name given; it finds image files from the folder of
// that name first.
std::string WriteJsonDrawing(const ZcDbDatabase& database, const std::filesystem::path& folder = {});
std::unique_ptr<ZcDbDatabase> ReadJsonDrawing(const std::string& text, const std::string& name,
                                              std::string& error);

// DXF. The reader resolves image file names against the folder of the path given; an image
// whose file is missing keeps its definition, not loaded.
std::unique_ptr<ZcDbDatabase> ReadDxfDrawing(std::istream& in, const std::string& path,
                                             std::string& error);
bool WriteDxfDrawing(ZcDbDatabase& database, const std::string& path, std::string& error);
