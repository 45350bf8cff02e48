#include "frame/help_file.h"

#include <iterator>
#include <string>

#include "frame/command_output.h"
#include "frame/paths.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/file_search.h"

int OpenHelpFile() {
  const std::wstring name = PluginFolder() + L"/vudured.chm";
  wchar_t found[1024] = {};
  if (zcedFindFile(name.c_str(), found, std::size(found)) == RTNORM) {
    zcedHelp(found, nullptr, 0);
    return 1;
  }
  PromptLine(L"The help file vudured.chm is not installed: no help can be shown here. In a script, "
             L"@help lists the commands.");
  zcutPrintf(L"\n");
  return 1;
}
