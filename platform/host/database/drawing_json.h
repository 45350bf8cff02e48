// The drawing's JSON form as a document, for callers that look into it (the host's digest of a
// drawing's state) without writing it out as text and reading it back.
#pragma once

#include <filesystem>

#include <nlohmann/json.hpp>

class ZcDbDatabase;

// The document WriteJsonDrawing writes, image files named from the folder given.
nlohmann::json DrawingJsonDocument(const ZcDbDatabase& database,
                                   const std::filesystem::path& folder = {});
