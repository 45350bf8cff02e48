// What the rasterizing and text commands register with the frame: their rows of the command table.
#include "frame/command_functions.h"
#include "frame/command_table.h"
#include "rasterize/rasterization.h"
#include "rasterize/testplot_command.h"
#include "rasterize/text_commands.h"

namespace {

[[maybe_unused]] const bool kCommandsRegistered = RegisterCommandFunctions({
    {L"JRASTER", ModalCommand<Rasterization>},
    {L"TESTPLOT", ModalCommand<CmdTESTPLOT>},
    {L"JTEXT", ModalCommand<CmdJTEXT>},
    {L"JCTEXT", ModalCommand<CmdJCTEXT>},
    {L"JHTEXT", ModalCommand<CmdJHTEXT>},
});

}  // namespace
