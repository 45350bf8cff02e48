// Fuzz entries for the drawing-file readers. Whatever a reader accepts must write out as the
// JSON form and read back to the very same text: the reload is exact. Shared by the libFuzzer
// targets and the tests that replay their corpora.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "platform/host/database/database.h"
#include "platform/host/database/drawing_file.h"

// 0 when the input was refused with an error or read and reloaded exactly; 1 otherwise.
inline int CheckDrawingReloads(std::unique_ptr<ZcDbDatabase> db, const std::string& error) {
  if (!db) return error.empty() ? 1 : 0;
  std::string text = WriteJsonDrawing(*db);
  std::string again;
  std::unique_ptr<ZcDbDatabase> reloaded = ReadJsonDrawing(text, "reloaded.json", again);
  return reloaded && WriteJsonDrawing(*reloaded) == text ? 0 : 1;
}

inline int ReadJsonDrawingInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  std::string text(reinterpret_cast<const char*>(data), size);
  return CheckDrawingReloads(ReadJsonDrawing(text, "input.json", error), error);
}

inline int ReadDxfDrawingInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  // A folder that does not exist: image files named by the input are never found.
  return CheckDrawingReloads(ReadDxfDrawing(in, "/nonexistent-folder/input.dxf", error), error);
}
