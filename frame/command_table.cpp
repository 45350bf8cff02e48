#include "frame/command_table.h"

#include <cwchar>
#include <vector>

#include "frame/command_prologue.h"
#include "frame/life_cycle.h"
#include "frame/neighbour_services.h"
#include "frame/prompt_tables.h"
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

// Every command function: no LISP value, the prologue or the guard, then the handler. The host's
// end notification runs the epilogue; a command called outside a host command has none and
// ends when its function returns. A handler that answers 0 did not do its job (it said why):
// the host hears RTERROR, so that a script run reports the failure in its status.
template <int (*Handler)()>
int ModalCommand() {
  zcedRetVoid();
  const int hosted = InsideHostCommand();
  CommandPrologue();
  const int done = Handler();
  if (!hosted) CommandEpilogue();
  return done != 0 ? RTNORM : RTERROR;
}

template <int (*Handler)()>
int GuardedCommand() {
  zcedRetVoid();
  const int hosted = InsideHostCommand();
  const int started = TransparentCommandGuard();
  const int done = started ? Handler() : 0;
  if (!hosted) CommandEpilogue();
  return done != 0 ? RTNORM : RTERROR;
}

template <int Mode>
int RunRasterSnapMode() {
  return RunRasterSnap(Mode);
}

int SaveCommand() {
  SaveThroughHostImage = 1;
  return ModalCommand<CmdJSAVE>();
}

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

CommandTableRow Row(const wchar_t* name, CommandFunction function, int flags) {
  return {kGroupName, name, nullptr, function, flags, 1};
}

ZcEdCommandStack* CommandStack() {
  return ZcEdCommandStack::cast(zcrxSysRegistry()->at(ZCRX_COMMAND_STACK));
}

}  // namespace

CommandTableRow CommandTable[kCommandCount] = {
    Row(L"JTRACE", ModalCommand<CmdJTRACE>, kModal),
    Row(L"JPASTE", ModalCommand<CmdJPASTE>, kModal),
    Row(L"JSAVE", SaveCommand, kModal),
    Row(L"JCUT", ModalCommand<CmdJCUT>, kModal),
    Row(L"JCROP", ModalCommand<CmdJCROP>, kModal),
    Row(L"JRASTER", ModalCommand<Rasterization>, kPickSet),
    Row(L"JERASE", ModalCommand<CmdJERASE>, kModal),
    Row(L"JSPECKL", ModalCommand<CmdJSPECKL>, kModal),
    Row(L"JCOPY", ModalCommand<CmdJCOPY>, kModal),
    Row(L"JMOVE", ModalCommand<CmdJMOVE>, kModal),
    Row(L"JSCALE", ModalCommand<CmdJSCALE>, kModal),
    Row(L"JROTATE", ModalCommand<CmdJROTATE>, kModal),
    Row(L"JMIRROR", ModalCommand<CmdJMIRROR>, kModal),
    Row(L"JDESKEW", ModalCommand<CmdJDESKEW>, kModal),
    Row(L"JVECTOR", ModalCommand<CmdJVECTOR>, kModal),
    Row(L"JINFO", ModalCommand<CmdJINFO>, kModal),
    Row(L"JCHANGE", ModalCommand<CmdJCHANGE>, kModal),
    Row(L"JCREATE", ModalCommand<CmdJCREATE>, kModal),
    Row(L"TESTPLOT", ModalCommand<CmdTESTPLOT>, kModal),
    Row(L"JSMOOTH", ModalCommand<CmdJSMOOTH>, kModal),
    Row(L"JINVERT", ModalCommand<CmdJINVERT>, kModal),
    Row(L"JRESIZE", ModalCommand<CmdJRESIZE>, kModal),
    Row(L"JTURN", ModalCommand<CmdJTURN>, kModal),
    Row(L"JARRAY", ModalCommand<CmdJARRAY>, kModal),
    Row(L"JHELP", ModalCommand<OpenHelpFile>, kModal),
    Row(L"JINACTIVE", ModalCommand<ReleaseAllImages>, kModal),
    Row(L"JREFLCT", ModalCommand<CmdJREFLCT>, kModal),
    Row(L"JCONVRT", ModalCommand<CmdJCONVRT>, kModal),
    Row(L"JRUB", ModalCommand<CmdJRUB>, kModal),
    Row(L"JOSNAP", ModalCommand<CmdJOSNAP>, kModal),
    Row(L"JTCONVRT", ModalCommand<CmdJTCONVRT>, kModal),
    Row(L"JEDGE", ModalCommand<CmdJEDGE>, kModal),
    Row(L"JECONVRT", ModalCommand<CmdJECONVRT>, kModal),
    Row(L"JTCONFIG", ModalCommand<CmdJTCONFIG>, kModal),
    Row(L"JTRAIN", ModalCommand<CmdJTRAIN>, kModal),
    Row(L"JARC", ModalCommand<CmdJARC>, kModal),
    Row(L"JCIRCLE", ModalCommand<CmdJCIRCLE>, kModal),
    Row(L"JLINE", ModalCommand<CmdJLINE>, kModal),
    Row(L"JOFFSET", ModalCommand<CmdJOFFSET>, kModal),
    Row(L"JADESKEW", ModalCommand<CmdJADESKEW>, kModal),
    Row(L"JKEZ", ModalCommand<CmdJKEZ>, kModal),
    Row(L"JBURN", ModalCommand<CmdJBURN>, kModal),
    Row(L"JACTIVE", ModalCommand<CmdJACTIVE>, kModal),
    Row(L"JATTACH", ModalCommand<CmdJATTACH>, kModal),
    Row(L"RNONE", GuardedCommand<RunRasterSnapMode<0>>, kTransparent),
    Row(L"REND", GuardedCommand<RunRasterSnapMode<1>>, kTransparent),
    Row(L"RINT", GuardedCommand<RunRasterSnapMode<2>>, kTransparent),
    Row(L"RNEA", GuardedCommand<RunRasterSnapMode<4>>, kTransparent),
    Row(L"REDGE", GuardedCommand<RunRasterSnapMode<8>>, kTransparent),
    Row(L"RMID", GuardedCommand<RunRasterSnapMode<16>>, kTransparent),
    Row(L"RPER", GuardedCommand<RunRasterSnapMode<32>>, kTransparent),
    Row(L"RCEN", GuardedCommand<RunRasterSnapMode<64>>, kTransparent),
    Row(L"RPERA", GuardedCommand<RunRasterSnapMode<128>>, kTransparent),
    Row(L"RTAN", GuardedCommand<RunRasterSnapMode<256>>, kTransparent),
    Row(L"RMIDA", GuardedCommand<RunRasterSnapMode<512>>, kTransparent),
    Row(L"JWARP", ModalCommand<CmdJWARP>, kModal),
    Row(L"JVSCAN", GuardedCommand<CmdJVSCAN>, kModal),
    Row(L"JSCAN", GuardedCommand<CmdJSCAN>, kModal),
    Row(L"JCELEV", GuardedCommand<CmdJCELEV>, kModal),
    Row(L"JRAHEAD", GuardedCommand<CmdJRAHEAD>, kPickSet),
    Row(L"JRELIMIT", GuardedCommand<CmdJRELIMIT>, kModal),
    Row(L"JJOIN", GuardedCommand<CmdJJOIN>, kModal),
    Row(L"JVSKEW", GuardedCommand<CmdJVSKEW>, kPickSet),
    Row(L"JCONCEN", GuardedCommand<CmdJCONCEN>, kPickSet),
    Row(L"JCALIKE", GuardedCommand<CmdJCALIKE>, kPickSet),
    Row(L"JAUTOSNAP", ModalCommand<CmdJAUTOSNAP>, kModal),
    Row(L"JACLEAN", ModalCommand<CmdJACLEAN>, kModal),
    Row(L"JCLEANIOP", ModalCommand<CmdJCLEANIOP>, kModal),
    Row(L"JFILTER", ModalCommand<CmdJFILTER>, kModal),
    Row(L"JSEPARATE", ModalCommand<CmdJSEPARATE>, kModal),
    Row(L"JREDUCE", ModalCommand<CmdJREDUCE>, kModal),
    Row(L"JBITONAL", ModalCommand<CmdJBITONAL>, kModal),
    Row(L"JSLICE", ModalCommand<CmdJSLICE>, kModal),
    Row(L"JRECTANGLE", ModalCommand<CmdJRECTANGLE>, kModal),
    Row(L"JLINE2", ModalCommand<CmdJLINE2>, kModal),
    Row(L"JCLINE", ModalCommand<CmdJCLINE>, kModal),
    Row(L"JCARC", ModalCommand<CmdJCARC>, kModal),
    Row(L"JCCIRCLE", ModalCommand<CmdJCCIRCLE>, kModal),
    Row(L"JCCIRCLE2P", ModalCommand<CmdJCCIRCLE2P>, kModal),
    Row(L"JDETACH", ModalCommand<CmdJDETACH>, kModal),
    Row(L"JTEXT", ModalCommand<CmdJTEXT>, kModal),
    Row(L"JCTEXT", ModalCommand<CmdJCTEXT>, kModal),
    Row(L"JHYBRIDMODE", ModalCommand<CmdJHYBRIDMODE>, kModal),
    Row(L"JHTEXT", ModalCommand<CmdJHTEXT>, kModal),
    Row(L"JROTRECTANGLE", ModalCommand<CmdJROTRECTANGLE>, kModal),
    Row(L"JMCOPY", ModalCommand<CmdJMCOPY>, kModal),
    Row(L"JCOORDS", ModalCommand<CmdJCOORDS>, kModal),
    Row(L"JPDFATTACH", ModalCommand<CmdJPDFATTACH>, kModal),
    Row(L"JPDFSAVE", ModalCommand<CmdJPDFSAVE>, kModal),
    Row(L"JIMPORT", ModalCommand<CmdJIMPORT>, kModal),
    Row(L"JREFERENCE", ModalCommand<CmdJREFERENCE>, kModal),
    Row(L"JEXPORT", ModalCommand<CmdJEXPORT>, kModal),
    Row(L"JUNEMBED", ModalCommand<CmdJUNEMBED>, kModal),
    Row(L"JUNEMBEDALL", ModalCommand<CmdJUNEMBEDALL>, kModal),
    Row(L"JUNDO", ModalCommand<CmdJUNDO>, kModal),
};

int FillCommandTable() {
  for (int row = 0; row < kCommandCount; ++row) {
    CommandTableRow& entry = CommandTable[row];
    entry.groupName = kGroupName;
    entry.localText = row == kTestPlotRow ? entry.globalName : PromptText(kLocalTextPrompts[row]);
  }
  return kCommandCount;
}

int PrintCommandUnavailable() {
  zcedPrompt(PromptText(853));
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
