// What the conversion and tracing commands register with the frame: their rows of the command
// table.
#include "frame/command_functions.h"
#include "frame/command_table.h"
#include "vectorize/conversion_commands.h"

namespace {

[[maybe_unused]] const bool kCommandsRegistered = RegisterCommandFunctions({
    {L"JTRACE", ModalCommand<CmdJTRACE>},
    {L"JVECTOR", ModalCommand<CmdJVECTOR>},
    {L"JSMOOTH", ModalCommand<CmdJSMOOTH>},
    {L"JCONVRT", ModalCommand<CmdJCONVRT>},
    {L"JECONVRT", ModalCommand<CmdJECONVRT>},
});

}  // namespace
