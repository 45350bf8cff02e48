/*
 * Turns script lines such as "@setvar", "@lisp" and "@dump" into actions on the emulated editor,
 * with replies written to the transcript. RegisterEditorDirectives fills the script directive
 * table, and each handler gets the words after its own name and returns false with a message in
 * error when it cannot use them. "@dump" goes through a second table, keyed by topic, which other
 * sources may extend through RegisterDumpTopic. The "msgbox", "filedialog" and "dialog" directives
 * only queue text that is consumed later, so a script must give the answer before the command that
 * asks for it.
 */
#include "platform/host/editor/editor_directives.h"

#include <cwchar>
#include <filesystem>
#include <map>

#include "platform/host/editor/command_line.h"
#include "platform/host/editor/file_search.h"
#include "platform/host/editor/lisp_call.h"
#include "platform/host/editor/progress_meter.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/sysvars.h"
#include "platform/host/runtime/command_stack.h"
#include "platform/host/runtime/doc_manager.h"
#include "platform/host/runtime/dynamic_linker.h"
#include "platform/host/runtime/editor_reactor.h"
#include "platform/host/runtime/rx_dictionary.h"
#include "platform/numbers/classic_numbers.h"

namespace jovhost {
namespace {

using Words = std::vector<std::wstring>;

// The map lives inside the function so that it is built on first use. RegisterDumpTopic can be
// called from the static initialisers of other sources, where a namespace-level map might not be
// constructed yet.
std::map<std::string, DumpHandler>& DumpTopics() {
  static std::map<std::string, DumpHandler> topics;
  return topics;
}

// Starts a new transcript line marked "= ", which sets dump output apart from the "# " of an echo.
void Line(const std::wstring& text) { TranscriptNote(L"\n= " + text); }

// Puts one blank between words and none at the ends; the result is empty when from is at or past
// the end.
std::wstring Join(const Words& words, std::size_t from) {
  std::wstring text;
  for (std::size_t i = from; i < words.size(); ++i) text += (i > from ? L" " : L"") + words[i];
  return text;
}

// "(name arg ...)" or "name arg ...": numbers become reals or shorts, "text" strings.
bool ParseLispCall(const Words& words, std::wstring& name, resbuf*& arguments, std::string& error) {
  // The words are joined again because a quoted string may have been split at its blanks; the scan
  // below does its own splitting and respects the quotes.
  std::wstring text = Join(words, 0);
  if (!text.empty() && text.front() == L'(') {
    if (text.back() != L')') {
      error = "unbalanced parentheses";
      return false;
    }
    text = text.substr(1, text.size() - 2);
  }
  std::vector<std::wstring> items;
  std::wstring item;
  bool quoted = false;
  for (wchar_t c : text) {
    // Quote marks stay in the item. They later tell the string "12" in quotes from the number 12,
    // and they keep an empty string from vanishing as an empty item.
    if (c == L'"') quoted = !quoted;
    if (!quoted && c == L' ') {
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  if (quoted) {
    error = "unterminated string";
    return false;
  }
  if (!item.empty()) items.push_back(item);
  if (items.empty()) {
    error = "needs a function name";
    return false;
  }
  name = items[0];
  // On success the caller owns the list and must release it. On failure it must neither read nor
  // release arguments, because a bad argument frees the nodes built so far.
  arguments = nullptr;
  // tail points at the link to fill next: first the caller's head pointer, then the rbnext of the
  // newest node. This keeps the arguments in written order without a special case for the first
  // one.
  resbuf** tail = &arguments;
  for (std::size_t i = 1; i < items.size(); ++i) {
    const std::wstring& value = items[i];
    resbuf* rb = nullptr;
    wchar_t* end = nullptr;
    if (value.size() >= 2 && value.front() == L'"') {
      std::wstring inner = value.substr(1, value.size() - 2);
      rb = zcutBuildList(RTSTR, inner.c_str(), 0);
    } else if (long integer = std::wcstol(value.c_str(), &end, 10);
               *end == 0 && integer >= -32768 && integer <= 32767) {
      rb = zcutBuildList(RTSHORT, static_cast<int>(integer), 0);
    } else if (double real = ReadDecimal(value.c_str(), &end); *end == 0) {
      rb = zcutBuildList(RTREAL, real, 0);
    } else {
      zcutRelRb(arguments);
      error = "cannot read argument " + WideToUtf8(value);
      return false;
    }
    *tail = rb;
    tail = &rb->rbnext;
  }
  return true;
}

// Command flags as words: both bits give "transparent pickset", and neither gives "modal". Every
// word is added with a blank after it, so the last character can be dropped without a test.
std::wstring FlagsText(int flags) {
  std::wstring text;
  if (flags & ZcEdCommand::kTransparent) text += L"transparent ";
  if (flags & ZcEdCommand::kUsePickSet) text += L"pickset ";
  if (text.empty()) text = L"modal ";
  text.pop_back();
  return text;
}

// Installs the built-in topics. Each handler checks its argument count first and fails only on
// that; a name that is not found is reported as a normal output line, so a script can test for
// absence.
void RegisterDumps() {
  RegisterDumpTopic("sysvar", [](const Words& words, std::string& error) {
    if (!CheckArgumentCount(words, 1, 64, "@dump sysvar NAME...", error)) return false;
    for (const std::wstring& name : words) {
      // SysVarAsText reports through found whether the name exists, which keeps an unknown
      // variable distinct from one whose value is empty text.
      bool found = false;
      std::wstring value = SysVarAsText(name, &found);
      Line(name + L" " + (found ? value : std::wstring(L"<unknown>")));
    }
    return true;
  });
  RegisterDumpTopic("commands", [](const Words& words, std::string& error) {
    if (!CheckArgumentCount(words, 0, 1, "@dump commands [GROUP]", error)) return false;
    // Without a group the null pointer is passed on, and the header line shows "*" in its place.
    auto commands = zcedRegCmds()->commands(words.empty() ? nullptr : words[0].c_str());
    Line(L"commands " + (words.empty() ? std::wstring(L"*") : words[0]) + L" " +
         std::to_wstring(commands.size()));
    for (const ZcEdCommand* command : commands)
      Line(std::wstring(command->groupName()) + L" " + command->globalName() + L" " +
           command->localName() + L" " + FlagsText(command->commandFlags()));
    return true;
  });
  RegisterDumpTopic("documents", [](const Words& words, std::string& error) {
    if (!CheckArgumentCount(words, 0, 0, "@dump documents", error)) return false;
    ZcApDocManager* manager = zcDocManagerPtr();
    Line(L"documents " + std::to_wstring(manager->documentCount()) + L" activation " +
         (manager->isDocumentActivationEnabled() ? L"on" : L"off") + L" locks " +
         std::to_wstring(manager->totalLockCount()));
    // The current document is marked with "* "; the others get two blanks so that the titles line
    // up.
    for (const auto& document : manager->documents())
      Line(std::wstring(document.get() == manager->curDocument() ? L"* " : L"  ") +
           document->docTitle());
    return true;
  });
  RegisterDumpTopic("reactors", [](const Words& words, std::string& error) {
    if (!CheckArgumentCount(words, 0, 0, "@dump reactors", error)) return false;
    Line(L"reactors editor " + std::to_wstring(zcedEditor()->reactorCount()) + L" documents " +
         std::to_wstring(zcDocManagerPtr()->reactorCount()));
    return true;
  });
  RegisterDumpTopic("progress", [](const Words& words, std::string& error) {
    if (!CheckArgumentCount(words, 0, 0, "@dump progress", error)) return false;
    // A meter from 0 to 100 standing at 40 after 4 updates reads "progress shown 0..100 at 40
    // after 4 steps".
    const ProgressMeterState& meter = ProgressMeter();
    Line(L"progress " + std::wstring(meter.shown ? L"shown" : L"hidden") + L" " +
         std::to_wstring(meter.minimum) + L".." + std::to_wstring(meter.maximum) + L" at " +
         std::to_wstring(meter.position) + L" after " + std::to_wstring(meter.updates) + L" steps");
    return true;
  });
  RegisterDumpTopic("modules", [](const Words& words, std::string& error) {
    if (!CheckArgumentCount(words, 0, 0, "@dump modules", error)) return false;
    // Only the file name of the module is printed, so the transcript does not depend on the folder
    // it was loaded from. The mdi or sdi word appears for registered modules only.
    for (const auto& module : zcrxDynamicLinker()->modules())
      Line(L"module " + Utf8ToWide(std::filesystem::path(module->path).filename().string()) +
           (module->locked ? L" locked" : L" unlocked") +
           (module->registered ? (module->mdiAware ? L" mdi" : L" sdi") : L" unregistered"));
    return true;
  });
  RegisterDumpTopic("services", [](const Words& words, std::string& error) {
    if (!CheckArgumentCount(words, 0, 0, "@dump services", error)) return false;
    for (const auto& [name, object] : zcrxServiceDictionary()->entries()) Line(L"service " + name);
    return true;
  });
  RegisterDumpTopic("class", [](const Words& words, std::string& error) {
    if (!CheckArgumentCount(words, 1, 1, "@dump class NAME", error)) return false;
    ZcRxClass* cls = zcrxFindZcRxClass(words[0].c_str());
    if (cls == nullptr) {
      Line(L"class " + words[0] + L" <none>");
      return true;
    }
    ZcRxClass* parent = cls->myParent();
    Line(L"class " + words[0] + L" parent " + (parent != nullptr ? parent->name() : L"<none>") +
         L" dxf " + (cls->dxfName() != nullptr ? cls->dxfName() : L"<none>") + L" versions " +
         std::to_wstring(cls->dwgVersion()) + L"." + std::to_wstring(cls->maintenanceVersion()) +
         L" proxy " + std::to_wstring(cls->proxyFlags()));
    return true;
  });
}

// Directives that only queue an answer for the stand-in that asks for it.
bool QueueDirective(const std::string& kind, const Words& words, std::string& error) {
  // An empty answer is refused here, so a script cannot queue one by leaving the text out.
  if (words.empty()) {
    error = "needs an answer";
    return false;
  }
  // The kind is the key under which the answer waits. The file dialog, for example, takes its
  // answers from "filedialog".
  QueueAnswer(kind, Join(words, 0));
  return true;
}

// Exactly two words are accepted, so the value has to be a single word. Whether the variable
// exists and takes the value is decided by SetSysVarFromText, which also fills error.
bool SetVarDirective(const Words& words, std::string& error) {
  if (!CheckArgumentCount(words, 2, 2, "@setvar NAME VALUE", error)) return false;
  return SetSysVarFromText(words[0], words[1], error);
}

bool EchoDirective(const Words& words, std::string&) {
  TranscriptNote(L"\n# " + Join(words, 0));
  return true;
}

// Calls a LISP function with the parsed arguments and writes the call and its result on one
// transcript line.
bool LispDirective(const Words& words, std::string& error) {
  std::wstring name;
  resbuf* arguments = nullptr;
  if (!ParseLispCall(words, name, arguments, error)) return false;
  std::wstring result;
  // The argument list is released whether or not the function was defined. An undefined function
  // becomes the printed result and the directive still succeeds; only text that cannot be parsed
  // makes it fail.
  bool defined = CallLisp(name, arguments, result);
  zcutRelRb(arguments);
  if (!defined) result = L"; error: no function definition: " + name;
  TranscriptNote(L"\n" + Join(words, 0) + L" -> " + result);
  return true;
}

// Passes the name to the command stack and prints nothing itself.
bool RefuseCommandDirective(const Words& words, std::string& error) {
  if (!CheckArgumentCount(words, 1, 1, "@refuse-command NAME", error)) return false;
  zcedRegCmds()->refuseNextAdd(words[0]);
  return true;
}

bool SearchDirective(const Words& words, std::string& error) {
  if (!CheckArgumentCount(words, 1, 1, "@search FOLDER", error)) return false;
  AddSupportFolder(WideToPathBytes(words[0]));
  return true;
}

bool DumpDirective(const Words& words, std::string& error) {
  if (words.empty()) {
    error = "needs a topic";
    return false;
  }
  // Topic names are matched exactly, including case, against the UTF-8 form of the word.
  auto found = DumpTopics().find(WideToUtf8(words[0]));
  if (found == DumpTopics().end()) {
    error = "unknown topic " + WideToUtf8(words[0]);
    return false;
  }
  // The topic word is removed first, so handlers count only their own arguments: "@dump sysvar
  // PICKBOX" reaches its handler as the single word PICKBOX.
  return found->second(Words(words.begin() + 1, words.end()), error);
}

}  // namespace

namespace {
// Words kept per dialog, held in a function-local static for the same reason as the topic table.
std::map<std::string, std::string>& DialogWordTable() {
  static std::map<std::string, std::string> table;
  return table;
}
}  // namespace

// A second registration for the same dialog replaces the earlier words.
void RegisterDialogWords(const std::string& dialog, const std::string& words) { DialogWordTable()[dialog] = words; }

// Returns a copy sorted by dialog name, so later registrations do not affect a list already taken.
std::vector<std::pair<std::string, std::string>> DialogWords() {
  return {DialogWordTable().begin(), DialogWordTable().end()};
}

// The last registration of a topic wins. RegisterEditorDirectives writes its own topics when it
// runs, replacing earlier ones of the same name.
void RegisterDumpTopic(const std::string& topic, DumpHandler handler) {
  DumpTopics()[topic] = std::move(handler);
}

// Names come out in alphabetical order, because the table is a sorted map.
std::vector<std::string> DumpTopicNames() {
  std::vector<std::string> names;
  for (const auto& entry : DumpTopics()) names.push_back(entry.first);
  return names;
}

void RegisterEditorDirectives() {
  static bool done = false;
  // The flag is set before any work, so a repeated call returns at once and cannot overwrite
  // topics or directives registered in between.
  if (done) return;
  done = true;
  RegisterDumps();
  for (const char* kind : {"msgbox", "filedialog", "dialog"}) {
    std::string name = kind;
    // One handler serves three kinds. The name is captured by value because the handler is kept in
    // the table long after the loop variable is gone.
    auto handler = [name](const Words& words, std::string& error) {
      return QueueDirective(name, words, error);
    };
    RegisterScriptDirective(name, {handler, false, "@" + name + " ANSWER"});
  }
  RegisterScriptDirective("setvar", {SetVarDirective, false, "@setvar NAME VALUE"});
  RegisterScriptDirective("echo", {EchoDirective, false, "@echo TEXT"});
  RegisterScriptDirective("lisp", {LispDirective, false, "@lisp (NAME ARG...)"});
  RegisterScriptDirective("refuse-command",
                          {RefuseCommandDirective, false, "@refuse-command NAME"});
  RegisterScriptDirective("search", {SearchDirective, false, "@search FOLDER"});
  RegisterScriptDirective("dump", {DumpDirective, false,
                                   "@dump TOPIC ... (sysvar NAME..., commands [GROUP], class NAME, "
                                   "or a topic of the list below)"});
}

}  // namespace jovhost
