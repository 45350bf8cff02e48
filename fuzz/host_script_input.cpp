#include "fuzz/host_script_input.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/editor/editor_directives.h"
#include "platform/host/editor/script.h"

int ReadHostScript(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  jovhost::RegisterEditorDirectives();
  jovhost::Script script;
  jovhost::ScriptError error;
  bool accepted = jovhost::ParseScript("fuzz.jvs", bytes, script, error);
  if (!accepted && (error.line <= 0 || error.message.empty())) std::abort();
  for (const jovhost::ScriptLine& line : script.lines) {
    if (line.text.size() > jovhost::kMaxScriptLine) std::abort();
    std::string name;
    std::vector<std::wstring> arguments;
    std::string why;
    if (jovhost::IsDirectiveLine(line.text) &&
        !jovhost::SplitDirective(line.text, name, arguments, why))
      std::abort();  // the reader let through a line it cannot split
  }
  return 0;
}
