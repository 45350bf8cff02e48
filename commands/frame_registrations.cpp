// What the raster editing commands register with the frame and the image layer: their rows of the
// command table, and what the image layer asks of them (image/command_calls.h).
#include "commands/array_command.h"
#include "commands/change_commands.h"
#include "commands/cut_paste.h"
#include "commands/drawing_commands.h"
#include "commands/edit_commands.h"
#include "commands/image_commands.h"
#include "commands/image_creation.h"
#include "commands/offset_command.h"
#include "commands/raster_snap_state.h"
#include "commands/raster_snaps.h"
#include "commands/rub_slice_commands.h"
#include "commands/settings_commands.h"
#include "commands/vector_cleanup.h"
#include "commands/warp_command.h"
#include "frame/command_functions.h"
#include "frame/command_table.h"
#include "frame/help_file.h"
#include "image/command_calls.h"

namespace {

// JSAVE's save goes through the host image.
int SaveCommand() {
  // Set before ModalCommand starts the handler, so the flag is already 1 when CmdJSAVE runs. The
  // JSAVE row must therefore name SaveCommand and not ModalCommand<CmdJSAVE>, which would skip
  // this step.
  SaveThroughHostImage = 1;
  return ModalCommand<CmdJSAVE>();
}

// Makes a separate function without parameters for each snap mode, because GuardedCommand takes
// its handler as a template argument and leaves no place to pass a number at run time.
// RunRasterSnapMode<4>, for example, calls RunRasterSnap(4) and hands its answer back unchanged.
template <int Mode>
int RunRasterSnapMode() {
  return RunRasterSnap(Mode);
}

// The constant exists only for its initializer, which registers the rows while the program's
// static objects are set up. The order of that setup between source files is not fixed, so the
// registration must not rely on another file's dynamically initialized globals. A row pairs the
// command name with a handler wrapped in ModalCommand or GuardedCommand; JSAVE goes through its
// own function. The snap rows pass 0 for RNONE and otherwise a single bit, doubling from 1 (REND)
// to 512 (RMIDA), so a further mode would need an unused bit.
[[maybe_unused]] const bool kCommandsRegistered = RegisterCommandFunctions({
    {L"JPASTE", ModalCommand<CmdJPASTE>},
    {L"JSAVE", SaveCommand},
    {L"JCUT", ModalCommand<CmdJCUT>},
    {L"JCROP", ModalCommand<CmdJCROP>},
    {L"JERASE", ModalCommand<CmdJERASE>},
    {L"JSPECKL", ModalCommand<CmdJSPECKL>},
    {L"JCOPY", ModalCommand<CmdJCOPY>},
    {L"JMOVE", ModalCommand<CmdJMOVE>},
    {L"JSCALE", ModalCommand<CmdJSCALE>},
    {L"JROTATE", ModalCommand<CmdJROTATE>},
    {L"JMIRROR", ModalCommand<CmdJMIRROR>},
    {L"JDESKEW", ModalCommand<CmdJDESKEW>},
    {L"JINFO", ModalCommand<CmdJINFO>},
    {L"JCHANGE", ModalCommand<CmdJCHANGE>},
    {L"JCREATE", ModalCommand<CmdJCREATE>},
    {L"JINVERT", ModalCommand<CmdJINVERT>},
    {L"JRESIZE", ModalCommand<CmdJRESIZE>},
    {L"JTURN", ModalCommand<CmdJTURN>},
    {L"JARRAY", ModalCommand<CmdJARRAY>},
    {L"JHELP", ModalCommand<OpenHelpFile>},
    {L"JREFLCT", ModalCommand<CmdJREFLCT>},
    {L"JRUB", ModalCommand<CmdJRUB>},
    {L"JOSNAP", ModalCommand<CmdJOSNAP>},
    {L"JEDGE", ModalCommand<CmdJEDGE>},
    {L"JARC", ModalCommand<CmdJARC>},
    {L"JCIRCLE", ModalCommand<CmdJCIRCLE>},
    {L"JLINE", ModalCommand<CmdJLINE>},
    {L"JOFFSET", ModalCommand<CmdJOFFSET>},
    {L"JADESKEW", ModalCommand<CmdJADESKEW>},
    {L"JKEZ", ModalCommand<CmdJKEZ>},
    {L"JBURN", ModalCommand<CmdJBURN>},
    {L"RNONE", GuardedCommand<RunRasterSnapMode<0>>},
    {L"REND", GuardedCommand<RunRasterSnapMode<1>>},
    {L"RINT", GuardedCommand<RunRasterSnapMode<2>>},
    {L"RNEA", GuardedCommand<RunRasterSnapMode<4>>},
    {L"REDGE", GuardedCommand<RunRasterSnapMode<8>>},
    {L"RMID", GuardedCommand<RunRasterSnapMode<16>>},
    {L"RPER", GuardedCommand<RunRasterSnapMode<32>>},
    {L"RCEN", GuardedCommand<RunRasterSnapMode<64>>},
    {L"RPERA", GuardedCommand<RunRasterSnapMode<128>>},
    {L"RTAN", GuardedCommand<RunRasterSnapMode<256>>},
    {L"RMIDA", GuardedCommand<RunRasterSnapMode<512>>},
    {L"JWARP", ModalCommand<CmdJWARP>},
    {L"JVSCAN", GuardedCommand<CmdJVSCAN>},
    {L"JSCAN", GuardedCommand<CmdJSCAN>},
    {L"JCELEV", GuardedCommand<CmdJCELEV>},
    {L"JRAHEAD", GuardedCommand<CmdJRAHEAD>},
    {L"JRELIMIT", GuardedCommand<CmdJRELIMIT>},
    {L"JJOIN", GuardedCommand<CmdJJOIN>},
    {L"JVSKEW", GuardedCommand<CmdJVSKEW>},
    {L"JCONCEN", GuardedCommand<CmdJCONCEN>},
    {L"JCALIKE", GuardedCommand<CmdJCALIKE>},
    {L"JAUTOSNAP", ModalCommand<CmdJAUTOSNAP>},
    {L"JACLEAN", ModalCommand<CmdJACLEAN>},
    {L"JCLEANIOP", ModalCommand<CmdJCLEANIOP>},
    {L"JSLICE", ModalCommand<CmdJSLICE>},
    {L"JRECTANGLE", ModalCommand<CmdJRECTANGLE>},
    {L"JLINE2", ModalCommand<CmdJLINE2>},
    {L"JCLINE", ModalCommand<CmdJCLINE>},
    {L"JCARC", ModalCommand<CmdJCARC>},
    {L"JCCIRCLE", ModalCommand<CmdJCCIRCLE>},
    {L"JCCIRCLE2P", ModalCommand<CmdJCCIRCLE2P>},
    {L"JHYBRIDMODE", ModalCommand<CmdJHYBRIDMODE>},
    {L"JROTRECTANGLE", ModalCommand<CmdJROTRECTANGLE>},
    {L"JMCOPY", ModalCommand<CmdJMCOPY>},
    {L"JCOORDS", ModalCommand<CmdJCOORDS>},
    {L"JUNDO", ModalCommand<CmdJUNDO>},
});

// Initialized after the command table, since objects in one file are set up in the order they are
// declared. The three functions are matched by position, so their order must follow that of the
// receiving structure; swapping the first two would exchange adding and removing the reactor.
// CmdJCREATE is passed bare here, without the ModalCommand wrapper its table row has, so a call by
// this route does not go through that wrapper.
[[maybe_unused]] const bool kImageCallsRegistered =
    RegisterEditingCommandCalls({AddRasterSnapReactor, RemoveRasterSnapReactor, CmdJCREATE});

}  // namespace
