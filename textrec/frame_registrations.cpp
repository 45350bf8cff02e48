// What the text recognition registers with the frame: its commands' rows of the command table and
// the saving of its data as the last drawing unloads.
#include "frame/command_functions.h"
#include "frame/command_table.h"
#include "frame/startup_hooks.h"
#include "textrec/text_commands.h"

namespace {

[[maybe_unused]] const bool kCommandsRegistered = RegisterCommandFunctions({
    {L"JTCONVRT", ModalCommand<CmdJTCONVRT>},
    {L"JTCONFIG", ModalCommand<CmdJTCONFIG>},
    {L"JTRAIN", ModalCommand<CmdJTRAIN>},
});

[[maybe_unused]] const bool kUnloadRegistered = RegisterLastDrawingUnloadHook(SaveTextRecognitionData);

}  // namespace
