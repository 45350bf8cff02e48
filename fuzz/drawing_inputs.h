// Fuzz entries for the drawing-file readers. Whatever a reader accepts must write out as the
// JSON form and read back to the very same text: the reload is exact. It must also save as DXF
// (or be refused by the save) and that DXF must open again and save to the very same DXF text.
// Shared by the libFuzzer targets and the tests that replay their corpora.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/host/database/database.h"
#include "platform/host/database/drawing_file.h"

// The drawing saved as DXF to the process's own file; empty when the save refused it.
inline std::string SavedDxfText(ZcDbDatabase& db, const std::string& path) {
  std::string error;
  if (!WriteDxfDrawing(db, path, error)) return std::string();
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The DXF file the drawings are saved to, alone in a folder of the process's own (removed when
// the process ends), so that no image file is ever found beside it; empty when none can be made.
inline const std::string& SavedDxfPath() {
  struct Folder {
    std::string path;
    Folder() : path((std::filesystem::temp_directory_path() / "jov_fuzz_drawing_XXXXXX").string()) {
      if (!mkdtemp(path.data())) path.clear();
    }
    ~Folder() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  static const std::string path = folder.path.empty() ? std::string() : folder.path + "/saved.dxf";
  return path;
}

// 0 when the drawing saved as DXF (if the save takes it) opens again and saves to the same text.
inline int CheckDxfReopens(ZcDbDatabase& db) {
  const std::string& path = SavedDxfPath();
  if (path.empty()) return 1;
  const std::string first = SavedDxfText(db, path);
  if (first.empty()) return 0;
  std::string error;
  std::istringstream in(first);
  std::unique_ptr<ZcDbDatabase> reopened = ReadDxfDrawing(in, path, error);
  const int result = reopened && SavedDxfText(*reopened, path) == first ? 0 : 1;
  std::filesystem::remove(path);
  return result;
}

// 0 when the input was refused with an error or read and reloaded exactly; 1 otherwise.
inline int CheckDrawingReloads(std::unique_ptr<ZcDbDatabase> db, const std::string& error) {
  if (!db) return error.empty() ? 1 : 0;
  std::string text = WriteJsonDrawing(*db);
  std::string again;
  std::unique_ptr<ZcDbDatabase> reloaded = ReadJsonDrawing(text, "reloaded.json", again);
  if (!reloaded || WriteJsonDrawing(*reloaded) != text) return 1;
  return CheckDxfReopens(*db);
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
