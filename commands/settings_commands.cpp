/*
 * Answers a group of commands that show or set the program's state: an information page, two
 * settings kept for later use, a burn of the drawing's entities and three that print a fixed
 * message. The settings outlive the command: hybridMode in the current image record,
 * RasterOsnapMode and BurnAllEntities as globals. A bad answer does not reach them, since input
 * goes into a local first; CmdJOSNAP then asks again, while CmdJHYBRIDMODE gives up with 0.
 */
#include "commands/settings_commands.h"

#include <cstddef>
#include <cwchar>
#include <iterator>
#include <string>

#include "frame/command_input.h"
#include "frame/command_output.h"
#include "frame/entity_makers.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/keyword_table.h"
#include "frame/main_prompts.h"
#include "frame/paths.h"
#include "frame/prompt_tables.h"
#include "image/image_listing.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/file_search.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "rasterize/rasterization.h"
#include "rasterize/rasterize_entities.h"

std::int32_t RasterOsnapMode = 0;

namespace {

constexpr std::size_t kSnapItemLimit = 8;

// The name of the format the working picture was loaded from; 0 for formats not named.
int FormatNamePrompt(std::int32_t format) {
  switch (format) {
    case 3: return prompt::kLoadedFromRnl;
    case 4: return prompt::kLoadedFromGroup3;
    case 5: return prompt::kLoadedFromGroup4;
    case 6: return prompt::kLoadedFromCals;
    case 7: return prompt::kLoadedFromRlc;
    case 10: return prompt::kLoadedFromTiff;
    case 13: return prompt::kLoadedFromNativeHeader;
    case 20: return prompt::kLoadedFromPcx;
    case 32: return prompt::kLoadedFromC4Tiled;
    default: return 0;
  }
}

enum class SnapList { kSet, kCleared, kBad };

// Reads the comma-separated names into flags; a name of value 0 clears the mode at once. The
// names are the object-snap keywords with their host bit values.
SnapList ParseSnapList(const std::wstring& text, std::int32_t& flags) {
  std::size_t start = 0;
  // Names run from one comma to the next. A comma at the very end is accepted, because start then
  // equals the size and the loop stops, but an empty name between two commas is bad. Empty text
  // skips the loop and gives kSet with no flags.
  while (start < text.size()) {
    std::size_t comma = text.find(L',', start);
    if (comma == std::wstring::npos) comma = text.size();
    const std::wstring item = text.substr(start, comma - start);
    if (item.size() > kSnapItemLimit) return SnapList::kBad;
    const std::int32_t value = KeywordValueNoCase(SnapModeKeywords, item.c_str());
    if (item.empty() || value == -1) return SnapList::kBad;
    // Clearing wins over the names before it, and those after it are not even checked.
    if (value == 0) return SnapList::kCleared;
    // Values 1 and 32 combine to 33; a repeated name changes nothing.
    flags |= value;
    start = comma + 1;
  }
  return SnapList::kSet;
}

}  // namespace

int CmdJINFO() {
  ShowTextScreen();
  // Zeroed first, so a status call that fills in nothing leaves FORMAT at 0, for which
  // FormatNamePrompt names no format.
  reditStatus status{};
  RasterEdit(REDIT_STATUS, &status);
  zcutPrintf(L"\n");
  zcutPrintf(L"%s", PromptText(prompt::kListTitle));
  zcutPrintf(
      L"\n%s: %s \n", PromptText(prompt::kDrawingUnits),
      PromptText(CurrentImageRecord->units == 1 ? prompt::kInchesName : prompt::kMillimetresName));
  if (CurrentImageRecord->saved != 0) {
    if (const int name = FormatNamePrompt(status.FORMAT); name != 0) zcutPrintf(L"%s", PromptText(name));
  }
  IsmListImageDefs();
  double box[4] = {0, 0, 0, 0};
  GetDrawingExtents(box);
  zcutPrintf(L"%s",
             FormatPrompt(prompt::kDrawingExtents, {box[0], box[1], box[2], box[3]}).c_str());
  zcutPrintf(L"\n------------------------------------------------------");
  zcutPrintf(L"\n\n");
  PauseForInput(PromptText(prompt::kPressEnterToGoOnColon));
  ShowGraphicsScreen();
  return 1;
}

int CmdJHYBRIDMODE() {
  // The -1 stays in place when the prompt stores no number, and the mode is then kept.
  int value = -1;
  wchar_t prompt[1024];
  std::swprintf(prompt, std::size(prompt),
                CurrentImageRecord->hybridMode != 0 ? L" %ls: 0,<1> : " : L" %ls: <0>,1 : ",
                PromptText(prompt::kHybridDrawing));
  if (InputInteger(4, prompt, &value) != 1 || value == -1) return 1;
  if (value != 0 && value != 1) {
    zcutPrintf(L"%s: %d", PromptText(prompt::kFactorsOrBoxInvalid), value);
    return 0;
  }
  CurrentImageRecord->hybridMode = value;
  return 1;
}

int CmdJOSNAP() {
  for (;;) {
    wchar_t answer[1024] = {};
    if (InputString(0, PromptText(prompt::kRasterSnapList), answer,
                    static_cast<int>(std::size(answer))) == 0)
      return 0;
    // Fresh for each attempt, so the good names of a rejected list do not leak into the next one.
    std::int32_t flags = 0;
    switch (ParseSnapList(answer, flags)) {
      case SnapList::kCleared:
        RasterOsnapMode = 0;
        return 1;
      case SnapList::kBad:
        zcutPrintf(L"%s", PromptText(prompt::kUnknownRasterSnap));
        continue;
      case SnapList::kSet:
        if (flags == 0) return 1;  // an empty answer keeps the snaps as they are
        RasterOsnapMode = flags;
        return 1;
    }
  }
}

int CmdJBURN() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  // Set after the image check, so a failed start leaves the flag as it was.
  BurnAllEntities = 1;
  return Rasterization();
}

int CmdJKEZ() {
  PromptLine(PromptText(prompt::kMessageOnly));
  zcutPrintf(L"\n");
  return 1;
}

int CmdJSCAN() {
  PromptLine(PromptText(prompt::kMessageOnly));
  zcutPrintf(L"\n");
  return 1;
}

// JVSCAN has a command row of its own and says what JSCAN says.
int CmdJVSCAN() { return CmdJSCAN(); }
