/*
 * Turns script bytes into numbered lines and refuses the whole script at the first bad one.
 * ReadScriptFile() loads the file and hands its bytes to ParseScript(), which cuts and decodes the
 * lines, drops comments and uses SplitDirective() to check each directive's form. A directive's
 * name must already be registered when the script is parsed, while its arguments are only split
 * here, not judged. On failure the ScriptError carries the script's name and, for a bad line, its
 * number.
 */
#include "platform/host/editor/script.h"

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"

namespace jovhost {

std::string ScriptError::text() const {
  if (line <= 0) return file + ": " + message;
  return file + ":" + std::to_string(line) + ": " + message;
}

bool IsDirectiveLine(const std::wstring& text) {
  return text.size() >= 2 && text[0] == L'@' && std::iswalpha(text[1]);
}

// The first character is taken to be the @ and skipped unchecked. The name is set before an
// argument can fail, so callers can put it in their message. For example, @name "a b" "" c gives
// three arguments: a b, an empty one and c.
bool SplitDirective(const std::wstring& text, std::string& name,
                    std::vector<std::wstring>& arguments, std::string& error) {
  arguments.clear();
  std::size_t i = 1;
  std::wstring word;
  while (i < text.size() && !std::iswspace(text[i])) word += text[i++];
  name = WideToUtf8(word);
  for (;;) {
    while (i < text.size() && std::iswspace(text[i])) ++i;
    if (i >= text.size()) return true;
    word.clear();
    if (text[i] == L'"') {
      ++i;
      bool closed = false;
      while (i < text.size()) {
        wchar_t c = text[i++];
        if (c == L'"') {
          closed = true;
          break;
        }
        // Only a quote or a backslash can be escaped; before anything else the backslash is an
        // ordinary character, so "C:\dir" keeps its own.
        if (c == L'\\' && i < text.size() && (text[i] == L'"' || text[i] == L'\\')) c = text[i++];
        word += c;
      }
      if (!closed) {
        error = "unterminated quoted argument";
        return false;
      }
      if (i < text.size() && !std::iswspace(text[i])) {
        error = "text after a closing quote";
        return false;
      }
    } else {
      while (i < text.size() && !std::iswspace(text[i])) word += text[i++];
    }
    arguments.push_back(word);
  }
}

bool ParseScript(const std::string& name, const std::string& bytes, Script& script,
                 ScriptError& error) {
  script.name = name;
  script.lines.clear();
  error = ScriptError{name, 0, ""};
  std::size_t start = 0;
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
  int number = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string raw = bytes.substr(start, end - start);
    start = end + 1;
    // Comments and empty lines count too, so the numbers match what a text editor shows.
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    error.line = number;
    if (raw.size() > kMaxScriptLine) {
      error.message = "line longer than " + std::to_string(kMaxScriptLine) + " bytes";
      return false;
    }
    if (raw.find('\0') != std::string::npos) {
      error.message = "NUL byte in a text line";
      return false;
    }
    std::wstring text = Utf8ToWide(raw);
    // Bytes that are not UTF-8 decode to U+FFFD, so they do not survive the way back.
    if (WideToUtf8(text) != raw) {
      error.message = "line is not UTF-8 text";
      return false;
    }
    if (!text.empty() && text[0] == L';') continue;
    if (IsDirectiveLine(text)) {
      std::string directive;
      std::vector<std::wstring> arguments;
      std::string why;
      if (!SplitDirective(text, directive, arguments, why)) {
        error.message = "@" + directive + ": " + why;
        return false;
      }
      if (FindScriptDirective(directive) == nullptr) {
        error.message = "unknown directive @" + directive;
        return false;
      }
    }
    script.lines.push_back(ScriptLine{number, std::move(text)});
  }
  // Clears the name and line number that were filled in ahead of a possible failure.
  error = ScriptError{};
  return true;
}

bool ReadScriptFile(const std::string& path, Script& script, ScriptError& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = ScriptError{path, 0,
                        std::filesystem::exists(path, ec) ? "cannot read the script: not a file"
                                                          : "cannot read the script: no such file"};
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = ScriptError{path, 0, "cannot read the script"};
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) {
    error = ScriptError{path, 0, "cannot read the script"};
    return false;
  }
  return ParseScript(path, bytes.str(), script, error);
}

}  // namespace jovhost
