// The script the headless host runs: lines of UTF-8 text, read like a CAD script. Outside a
// command a line names a command; inside one, each line answers the next prompt (an empty line
// is Enter, "^C" is Escape, "'NAME" runs a transparent command). Lines starting with ';' are
// comments; lines starting with '@' and a letter are directives ("@1,2" is a relative point).
#pragma once

#include <string>
#include <vector>

namespace jovhost {

struct ScriptLine {
  int number = 0;
  std::wstring text;
};

struct Script {
  std::string name;  // as given by the user, used in messages
  std::vector<ScriptLine> lines;
};

// A failure the host stops on: "NAME:LINE: message".
struct ScriptError {
  std::string file;
  int line = 0;
  std::string message;
  std::string text() const;
};

// Longest line accepted, in bytes.
constexpr std::size_t kMaxScriptLine = 65536;

// Splits the bytes into lines (LF or CR LF; a UTF-8 byte-order mark is skipped), drops comments,
// and checks every directive: a known name with well-formed arguments. Refuses bytes that are not
// UTF-8, NUL bytes and over-long lines, naming the line.
bool ParseScript(const std::string& name, const std::string& bytes, Script& script,
                 ScriptError& error);
bool ReadScriptFile(const std::string& path, Script& script, ScriptError& error);

bool IsDirectiveLine(const std::wstring& text);
// "@name word "quoted words" ..." into the name and its words.
bool SplitDirective(const std::wstring& text, std::string& name,
                    std::vector<std::wstring>& arguments, std::string& error);

}  // namespace jovhost
