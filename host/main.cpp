// jovhost: the headless host. Loads a plug-in module, opens a drawing, runs a script of commands
// and answers, and prints the command-line transcript.
#include <unistd.h>

#include <clocale>
#include <csignal>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/documents.h"
#include "platform/host/database/database.h"
#include "platform/host/database/drawing_file.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/editor_directives.h"
#include "platform/host/editor/file_search.h"
#include "platform/host/editor/progress_meter.h"
#include "platform/host/editor/script.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"
#include "platform/host/runtime/command_stack.h"
#include "platform/host/runtime/dynamic_linker.h"
#include "platform/host/runtime/editor_reactor.h"

namespace {

namespace fs = std::filesystem;

fs::path ExecutableFolder(const char* argv0) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) self = fs::absolute(argv0, ec);
  return self.parent_path();
}

int Fail(const std::string& message, int code) {
  jovhost::TranscriptFinish();
  std::fprintf(stderr, "jovhost: %s\n", message.c_str());
  return code;
}

// The script language in brief, with every directive's usage.
std::string ScriptHelp() {
  std::string help =
      "Script: one UTF-8 line each. At the command prompt a line names a command (\"_NAME\" its\n"
      "global name); inside a command each line answers the next prompt: x,y[,z] or @dx,dy or\n"
      "@dist<angle points, numbers, keywords, an empty line for Enter, ^C for Escape, 'NAME for a\n"
      "transparent command; an entity is picked by a point or by its handle #HEX, a selection "
      "takes\n"
      "picks and windows \"W x,y x,y\" (inside) or \"C x,y x,y\" (crossing) until an empty line\n"
      "(for entities; a raster selection has keywords of its own, where C starts a circle: a\n"
      "raster window is a corner, then the opposite corner, each on a line of its own).\n"
      "A file name with blanks is written in double quotes at a file prompt: \"my scan.tif\".\n"
      "Lines starting with ';' are comments. A DCL dialog takes the next \"@dialog [NAME] WORD...\"\n"
      "answer: KEY presses a button, radio button or toggle; KEY=VALUE types a value (edit box,\n"
      "released slider, list row number); KEY~VALUE drags a slider; KEY@X,Y clicks an image button\n"
      "(image tiles are 8 x 16 pixels a DCL width x height cell); ?KEY or ?KEY@X,Y prints a tile;\n"
      "ok and cancel press \"accept\" and \"cancel\"; !CODE closes the dialog with that code.\n"
      "A message box that asks something takes the next \"@msgbox BUTTON\" answer (one of the\n"
      "buttons the transcript shows after its caption, or close); without one the script stops.\n"
      "A file dialog takes the next \"@filedialog [type=N] PATH\" answer (a relative PATH names a\n"
      "file of the folder jovhost runs in) or \"@filedialog cancel\". \"@setvar EXPERT 2\" answers\n"
      "every question whether to overwrite an existing file with yes before it is asked, so that a\n"
      "script runs the same the second time, when its output files exist.\n"
      "Directives:\n";
  for (const std::string& name : jovhost::ScriptDirectiveNames())
    help += "  " + jovhost::FindScriptDirective(name)->usage + "\n";
  help += "Dump topics:";
  for (const std::string& topic : jovhost::DumpTopicNames()) help += " " + topic;
  help +=
      "\n@help in a script lists the commands the module registered, these directives and topics,\n"
      "and the keys of every dialog in the DCL files on the support path.\n"
      "Exit status: 0 when every command of the script ended normally; 1 when a directive failed,\n"
      "a message box found no @msgbox answer, or a command failed (it could not do its work: a\n"
      "file it could not read or write, an answer it refused, a dialog closed without an answer),\n"
      "was cancelled or is unknown, or a step the module ran as a drawing opened or closed failed\n"
      "(its data saved as the last drawing closes); each such command is named with its line on\n"
      "standard error (--lenient keeps 0 for those, lets message boxes take their default answer\n"
      "and lets the text verification keep what it shows);\n"
      "2 when the host could not start.\n";
  return help;
}

}  // namespace

int main(int argc, char** argv) {
  // A CAD host runs in its user's locale (decimal commas included), and so does this one, so that
  // the plug-in is tried in it.
  std::setlocale(LC_ALL, "");
  // A file-size limit makes a write fail (the savers then keep the old files and say so) rather
  // than end the host in the middle of a save.
  std::signal(SIGXFSZ, SIG_IGN);
  fs::path folder = ExecutableFolder(argv[0]);
  CLI::App app{
      "Headless host: loads the plug-in module, runs a script of commands and answers, "
      "and prints the command-line transcript."};
  std::string scriptPath;
  std::string modulePath =
      (folder.parent_path() / "plugin" / "jovrx.so").lexically_normal().string();
  std::vector<std::string> supportFolders;
  std::string drawing;
  std::vector<std::string> refused;
  std::string progress = "auto";
  bool lenient = false;
  app.add_option("script", scriptPath,
                 "Script to run (UTF-8 lines: commands, answers, @directives)")
      ->required();
  app.add_option("-m,--module", modulePath, "Plug-in module to load")->capture_default_str();
  app.add_option("-s,--support", supportFolders,
                 "Folder searched for support files, before the built support folder (repeatable)");
  app.add_option("-d,--drawing", drawing,
                 "Drawing (.json or .dxf) to open at start instead of a new one");
  app.add_option("--refuse-command", refused,
                 "Refuse the first registration of this command name (repeatable)");
  app.add_option("--progress", progress, "Progress bar on standard error: auto, always or never")
      ->check(CLI::IsMember({"auto", "always", "never"}))
      ->capture_default_str();
  app.add_flag("--lenient", lenient,
               "Exit 0 although script commands failed or were cancelled, and let a message box "
               "that no @msgbox line answers take its default answer, and the text verification "
               "keep what it shows where no @verifier line answers");
  jovhost::RegisterEditorDirectives();
  jovhost::RegisterDocumentCommands();
  app.footer(ScriptHelp());
  CLI11_PARSE(app, argc, argv);

  jovhost::Script script;
  jovhost::ScriptError scriptError;
  if (!jovhost::ReadScriptFile(scriptPath, script, scriptError)) return Fail(scriptError.text(), 2);

  supportFolders.push_back((folder.parent_path() / "support").lexically_normal().string());
  jovhost::SetSupportPath(supportFolders);
  if (progress != "auto") jovhost::SetProgressBarOutput(progress == "always");
  jovhost::SetLenientScript(lenient);
  for (const std::string& name : refused) zcedRegCmds()->refuseNextAdd(jovhost::Utf8ToWide(name));

  // A drawing that cannot be read stops the host before any module hears of it.
  std::string error;
  std::unique_ptr<ZcDbDatabase> startDrawing;
  if (!drawing.empty() && (startDrawing = OpenDrawingFile(drawing, error)) == nullptr)
    return Fail(error, 2);

  if (zcrxDynamicLinker()->loadApplication(modulePath, error) == nullptr) return Fail(error, 2);
  if (startDrawing != nullptr) {
    jovhost::AddDocument(drawing, std::move(startDrawing));
  } else {
    jovhost::NewDocument("Drawing1.dwg");
  }

  bool ran = jovhost::RunScript(script, scriptError);
  std::vector<std::string> unsaved = jovhost::UnsavedWork();
  jovhost::QuitHost();
  jovhost::TranscriptFinish();
  for (const auto& [kind, answer] : jovhost::PendingAnswers())
    std::fprintf(stderr, "jovhost: note: unused @%s answer \"%s\"\n", kind.c_str(),
                 jovhost::WideToUtf8(answer).c_str());
  for (const std::string& line : unsaved)
    std::fprintf(stderr, "jovhost: warning: %s\n", line.c_str());
  const std::vector<std::string>& failures = jovhost::CommandFailures();
  for (const std::string& failure : failures)
    std::fprintf(stderr, "jovhost: %s%s\n", lenient ? "note: " : "", failure.c_str());
  // A failure the module reported outside the script's commands, as a drawing opened or closed.
  const bool stepFailed = zcedEditor()->takeStepFailed();
  const std::string stepFailure = "a step the module ran as a drawing opened or closed failed";
  if (stepFailed && lenient) std::fprintf(stderr, "jovhost: note: %s\n", stepFailure.c_str());
  if (!ran) return Fail(scriptError.text(), 1);
  // A message box while the drawings closed, after the last line of the script.
  if (jovhost::TakeScriptFailure(scriptError)) return Fail(scriptError.text(), 1);
  if (!failures.empty() && !lenient)
    return Fail(std::to_string(failures.size()) + " command(s) of the script failed" +
                    (stepFailed ? ", and " + stepFailure : std::string()),
                1);
  if (stepFailed && !lenient) return Fail(stepFailure, 1);
  return 0;
}
