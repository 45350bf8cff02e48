// Drawing files: the database's own JSON form, which holds every object (dictionaries,
// reactors and draw order included) and reloads exactly, and DXF for other CAD programs.
#pragma once

#include <filesystem>
#include <istream>
#include <memory>
#include <string>

class ZcDbDatabase;

// Reads the drawing named by the path, by its extension (".json" or ".dxf", any case). On
// failure answers null and sets the error to a one-line text naming the file and what is
// wrong; nothing else is touched, so the caller's current drawing stays as it was.
std::unique_ptr<ZcDbDatabase> OpenDrawingFile(const std::string& path, std::string& error);
// Writes the drawing by the path's extension through a temporary file beside it that then
// replaces the target, so a failed save leaves the old file. False with the error on failure.
bool SaveDrawingFile(ZcDbDatabase& database, const std::string& path, std::string& error);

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
