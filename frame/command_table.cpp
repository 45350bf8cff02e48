#include "frame/command_table.h"

#include <cwchar>
#include <vector>

#include "frame/life_cycle.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "frame/system_variable_exchange.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/lisp.h"
#include "platform/host/runtime/command_stack.h"
#include "platform/host/runtime/rx_dictionary.h"

int CommandsRegistered = 0;
int SaveThroughHostImage = 0;

namespace {

constexpr wchar_t kGroupName[] = L"JOV_";
constexpr int kModal = 0;
constexpr int kTransparent = 1;
constexpr int kPickSet = 2;

// The main prompt of each row's local text; TESTPLOT's local text is its global name.
constexpr int kTestPlotRow = 18;
constexpr int kUnembedAllRow = 93;
constexpr int kLocalTextPrompts[kCommandCount] = {
    353,  355,  356,  357,  358,  359,  360,  361,  362,  363,  364,  365,  366,  367,
    368,  369,  371,  373,  -1,   376,  377,  378,  380,  381,  582,  583,  383,  386,
    387,  388,  614,  616,  684,  617,  632,  1054, 1055, 669,  672,  682,  727,  596,
    780,  781,  844,  834,  835,  836,  843,  839,  837,  841,  838,  842,  840,  905,
    911,  925,  940,  941,  942,  943,  944,  945,  946,  1019, 1058, 1059, 1076, 1077,
    1078, 1095, 1145, 1146, 1148, 1151, 1152, 1153, 1154, 1158, 1167, 1168, 1174, 1179,
    1181, 1196, 374,  1212, 1213, 1225, 1231, 1234, 1245, 1253, 370};

// The command function comes from the folder that defines the command (RegisterCommandFunction).
constexpr CommandTableRow Row(const wchar_t* name, int flags) {
  return {kGroupName, name, nullptr, nullptr, flags, 1};
}

ZcEdCommandStack* CommandStack() {
  return ZcEdCommandStack::cast(zcrxSysRegistry()->at(ZCRX_COMMAND_STACK));
}

}  // namespace

// Constant-initialised, so the rows are there before any registering constant runs.
constinit CommandTableRow CommandTable[kCommandCount] = {
    Row(L"JTRACE", kModal),
    Row(L"JPASTE", kModal),
    Row(L"JSAVE", kModal),
    Row(L"JCUT", kModal),
    Row(L"JCROP", kModal),
    Row(L"JRASTER", kPickSet),
    Row(L"JERASE", kModal),
    Row(L"JSPECKL", kModal),
    Row(L"JCOPY", kModal),
    Row(L"JMOVE", kModal),
    Row(L"JSCALE", kModal),
    Row(L"JROTATE", kModal),
    Row(L"JMIRROR", kModal),
    Row(L"JDESKEW", kModal),
    Row(L"JVECTOR", kModal),
    Row(L"JINFO", kModal),
    Row(L"JCHANGE", kModal),
    Row(L"JCREATE", kModal),
    Row(L"TESTPLOT", kModal),
    Row(L"JSMOOTH", kModal),
    Row(L"JINVERT", kModal),
    Row(L"JRESIZE", kModal),
    Row(L"JTURN", kModal),
    Row(L"JARRAY", kModal),
    Row(L"JHELP", kModal),
    Row(L"JINACTIVE", kModal),
    Row(L"JREFLCT", kModal),
    Row(L"JCONVRT", kModal),
    Row(L"JRUB", kModal),
    Row(L"JOSNAP", kModal),
    Row(L"JTCONVRT", kModal),
    Row(L"JEDGE", kModal),
    Row(L"JECONVRT", kModal),
    Row(L"JTCONFIG", kModal),
    Row(L"JTRAIN", kModal),
    Row(L"JARC", kModal),
    Row(L"JCIRCLE", kModal),
    Row(L"JLINE", kModal),
    Row(L"JOFFSET", kModal),
    Row(L"JADESKEW", kModal),
    Row(L"JKEZ", kModal),
    Row(L"JBURN", kModal),
    Row(L"JACTIVE", kModal),
    Row(L"JATTACH", kModal),
    Row(L"RNONE", kTransparent),
    Row(L"REND", kTransparent),
    Row(L"RINT", kTransparent),
    Row(L"RNEA", kTransparent),
    Row(L"REDGE", kTransparent),
    Row(L"RMID", kTransparent),
    Row(L"RPER", kTransparent),
    Row(L"RCEN", kTransparent),
    Row(L"RPERA", kTransparent),
    Row(L"RTAN", kTransparent),
    Row(L"RMIDA", kTransparent),
    Row(L"JWARP", kModal),
    Row(L"JVSCAN", kModal),
    Row(L"JSCAN", kModal),
    Row(L"JCELEV", kModal),
    Row(L"JRAHEAD", kPickSet),
    Row(L"JRELIMIT", kModal),
    Row(L"JJOIN", kModal),
    Row(L"JVSKEW", kPickSet),
    Row(L"JCONCEN", kPickSet),
    Row(L"JCALIKE", kPickSet),
    Row(L"JAUTOSNAP", kModal),
    Row(L"JACLEAN", kModal),
    Row(L"JCLEANIOP", kModal),
    Row(L"JFILTER", kModal),
    Row(L"JSEPARATE", kModal),
    Row(L"JREDUCE", kModal),
    Row(L"JBITONAL", kModal),
    Row(L"JSLICE", kModal),
    Row(L"JRECTANGLE", kModal),
    Row(L"JLINE2", kModal),
    Row(L"JCLINE", kModal),
    Row(L"JCARC", kModal),
    Row(L"JCCIRCLE", kModal),
    Row(L"JCCIRCLE2P", kModal),
    Row(L"JDETACH", kModal),
    Row(L"JTEXT", kModal),
    Row(L"JCTEXT", kModal),
    Row(L"JHYBRIDMODE", kModal),
    Row(L"JHTEXT", kModal),
    Row(L"JROTRECTANGLE", kModal),
    Row(L"JMCOPY", kModal),
    Row(L"JCOORDS", kModal),
    Row(L"JPDFATTACH", kModal),
    Row(L"JPDFSAVE", kModal),
    Row(L"JIMPORT", kModal),
    Row(L"JREFERENCE", kModal),
    Row(L"JEXPORT", kModal),
    Row(L"JUNEMBED", kModal),
    Row(L"JUNEMBEDALL", kModal),
    Row(L"JUNDO", kModal),
};

bool RegisterCommandFunctions(std::initializer_list<CommandRegistration> registrations) {
  bool allFound = true;
  for (const CommandRegistration& registration : registrations) {
    bool found = false;
    for (CommandTableRow& row : CommandTable) {
      if (std::wcscmp(row.globalName, registration.globalName) == 0) {
        row.function = registration.function;
        found = true;
      }
    }
    allFound = allFound && found;
  }
  return allFound;
}

int FillCommandTable() {
  for (int row = 0; row < kCommandCount; ++row) {
    CommandTableRow& entry = CommandTable[row];
    entry.groupName = kGroupName;
    if (entry.function == nullptr) entry.function = PrintCommandNotRegistered;
    entry.localText = row == kTestPlotRow ? entry.globalName : PromptText(kLocalTextPrompts[row]);
  }
  return kCommandCount;
}

int PrintCommandNotRegistered() {
  zcutPrintf(L"\nInternal error: this command was not registered with the frame.\n");
  return 1;
}

int PrintCommandUnavailable() {
  zcedPrompt(PromptText(prompt::kCommandUnavailable));
  return 1;
}

int SetCommandState(const wchar_t* localText, int value) {
  for (CommandTableRow& row : CommandTable) {
    if (row.localText != nullptr && localText != nullptr && std::wcscmp(row.localText, localText) == 0) {
      row.availability = static_cast<std::int16_t>(value);
      return 1;
    }
  }
  return 0;
}

int SetAllCommandStates(int value) {
  for (CommandTableRow& row : CommandTable) row.availability = static_cast<std::int16_t>(value);
  return 0;
}

void ReplaceUnavailableCommands() {
  for (CommandTableRow& row : CommandTable) {
    if (row.availability == 2) row.function = PrintCommandUnavailable;
  }
}

int RegisterCommands(CommandTableRow* table, int count) {
  ReplaceUnavailableCommands();
  if (HostVersion > 11) ExchangeSysVar(ExchangeSysVar(0));
  ZcEdCommandStack* stack = CommandStack();
  if (stack == nullptr) return 0;
  std::vector<const CommandTableRow*> added;
  for (int i = 0; i < count; ++i) {
    const CommandTableRow& row = table[i];
    // The local text's two-character prefix is not part of the registered name.
    const wchar_t* local = row.localText != nullptr && std::wcslen(row.localText) >= 2
                               ? row.localText + 2
                               : L"";
    if (stack->addCommand(row.groupName, row.globalName, local, row.flags, row.function) !=
        Zcad::eOk) {
      for (const CommandTableRow* done : added) stack->removeCmd(done->groupName, done->globalName);
      return 0;
    }
    added.push_back(&row);
  }
  CommandsRegistered = 1;
  return 1;
}

void RemoveCommandGroup() {
  if (ZcEdCommandStack* stack = CommandStack()) stack->removeGroup(kGroupName);
  CommandsRegistered = 0;
}

int InvokeFunction() {
  zcedRetVoid();
  const int code = zcedGetFunCode();
  if (code < 0 || code >= kCommandCount) return RTERROR;
  return CommandTable[code].function() == RTNORM ? 1 : 3;
}

int RunUnembedAllAsFunction() {
  CommandTable[kUnembedAllRow].function();
  return RTNORM;
}
