// Handlers, steps and hooks of the parts of the plug-in that are not built yet. Each definition
// here goes when its own part lands (the linker then names any one left behind).
#include "frame/not_built.h"

#include <cwchar>
#include <iterator>
#include <string>

#include "frame/database_utilities.h"
#include "frame/image_slots.h"
#include "frame/neighbour_services.h"
#include "frame/image_record.h"
#include "image/activation_neighbours.h"
#include "image/image_attachment.h"
#include "image/engine_wrappers.h"
#include "image/image_reactor.h"
#include "image/ism_state.h"
#include "platform/host/editor/command_line.h"

int commandNotBuilt(const wchar_t* command) {
  zcutPrintf(L"%s is not available in this build yet.\n", command);
  return 0;
}

int CmdJTEXT() { return commandNotBuilt(L"JTEXT"); }
int CmdJCTEXT() { return commandNotBuilt(L"JCTEXT"); }
int CmdJHTEXT() { return commandNotBuilt(L"JHTEXT"); }
int CmdJTCONVRT() { return commandNotBuilt(L"JTCONVRT"); }
int CmdJTCONFIG() { return commandNotBuilt(L"JTCONFIG"); }
int CmdJTRAIN() { return commandNotBuilt(L"JTRAIN"); }

// Steps of the start, load, save and release sequences: with no images, no save watching of
// images and no recognition data yet, each has nothing to do and answers success.
int SaveTextRecognitionData(int) { return 1; }
