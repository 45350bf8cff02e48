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

