// File names between the host's wide text and the file system. A name on Linux is bytes, UTF-8 by
// convention; std::filesystem::path converts wide text through the C++ global locale instead
// (plain ASCII unless the program sets one) and throws on any other letter, whatever the user's
// locale. Every wide name goes to a path, and comes back from one, through these two.
#pragma once

#include <filesystem>
#include <string>

#include "platform/host/database/utf8_text.h"

inline std::filesystem::path Utf8Path(const std::wstring& name) { return std::filesystem::path(WideToPathBytes(name)); }

inline std::wstring WidePath(const std::filesystem::path& path) { return Utf8ToWide(path.native()); }
