/*
 * Leads the user from a colour image to a reduced, separated or bitonal one. An offer by dialog or
 * command line picks the operation, and reduction and separation then loop through
 * ColourImageChoice until an image qualifies or the user gives up. Separation runs two dialogs in
 * turn, with the engine's colour layers open from before the second until after the files are
 * written. Results are 1 or 0 for the most part, and a cancelled step gives the same 0 as a failed
 * one.
 */
#include "image/colour_workflows.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "frame/command_input.h"
#include "frame/command_output.h"
#include "frame/dialog_mode.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/input_status.h"
#include "frame/keyword_table.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "frame/save_watch.h"
#include "image/activation_neighbours.h"
#include "image/colour_image.h"
#include "image/colour_separation.h"
#include "image/colour_separation_dialogs.h"
#include "image/definition_entities.h"
#include "image/jactive_command.h"
#include "image/release_startup.h"
#include "platform/companions/colour_dialogs.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/main_window.h"
#include "platform/host/editor/sysvars.h"
#include "raster/rastedit/redit_answers.h"

namespace {

constexpr std::int32_t kSmallestCount = 4;
constexpr std::int32_t kLargestCount = 256;
constexpr std::int32_t kLargestSide = 131056;
constexpr std::int32_t kPixelCountLimit = 973440000;

// The count the reduction dialog offers: the last one chosen.
std::int32_t RememberedReductionCount = 256;

// A missing library entry gives 0, the same answer callers treat as a cancelled dialog.
int CallColourLibrary(int ordinal, void* record) {
  const PromptLookups lookups{PromptText, DialogPromptText};
  const JovColorEntry entry = JovColor28Ordinal(ordinal);
  return entry ? entry(nullptr, record, &lookups) : 0;
}

// The image a workflow works on: the one it was given, then, after an unusable one, the user's
// choice among the drawing's colour images. Refusals end the workflow when the drawing has only
// one colour image, since choosing again would give the same one.
class ColourImageChoice {
 public:
  ColourImageChoice(int dialog, ZcDbObjectId given) : dialog_(dialog), given_(given) {}

  // The next image to try, initialised. 0 when the user gives up, or when the drawing's only
  // colour image was refused.
  int NextInitialised(CIsmColorImage& image) {
    for (;;) {
      // colourImages_ is filled in by Next, so this test only has meaning after a refusal, which
      // implies an earlier call.
      if (refused_ && colourImages_ <= 1) return 0;
      ZcDbObjectId entity;
      if (!Next(entity)) return 0;
      if (image.Init(entity)) return 1;
      refused_ = true;
    }
  }
  // The image cannot be used: the next one is the user's choice.
  void Refuse() { refused_ = true; }

 private:
  // The given image is used once, without asking. The count is still taken then, because
  // NextInitialised needs it to decide whether a refusal leaves another image to choose. A null id
  // goes straight to the user's choice.
  int Next(ZcDbObjectId& entity) {
    if (first_ && !given_.isNull()) {
      first_ = false;
      entity = given_;
      ZcDbObjectId only;
      int bitonal = 0;
      IsmCountImagesByKind(only, 0, bitonal, colourImages_);
      return 1;
    }
    first_ = false;
    return IsmChooseColorImageEntity(dialog_, entity, colourImages_);
  }

  int dialog_;
  ZcDbObjectId given_;
  bool first_ = true;
  bool refused_ = false;
  int colourImages_ = 0;
};

// Asks the count on the command line until one in range is given; 0 when the user gives up.
int AskReductionCount(std::int32_t smallest, std::int32_t largest, std::int32_t& count) {
  for (;;) {
    zcutPrintf(L"%s", FormatPrompt(prompt::kColoursKept, {count}).c_str());
    int value = count;
    if (!InputInteger(6, FormatPrompt(prompt::kColoursToKeep, {smallest, largest}).c_str(), &value))
      return 0;
    if (value >= smallest && value <= largest) {
      count = value;
      return 1;
    }
    // The offer falls back to the largest count before the next round. With a range of 4 to 256,
    // an answer of 300 is refused and 256 is offered, provided the user agrees to continue.
    count = largest;
    PromptLine(FormatPrompt(prompt::kColourCountRange, {smallest, largest}).c_str());
    int again = 0;
    if (!InputKeyword(YesNoKeywords, PromptText(prompt::kYesNoKeywords),
                      PromptText(prompt::kContinueDefaultNo), &again) ||
        again != 1)
      return 0;
  }
}

int PointToTheImageChoice(int answer) {
  WarningBox(PromptText(prompt::kColourWorkflowNote));
  return answer;
}

}  // namespace

std::wstring ColourQuestionOnTheCommandLine() {
  return std::wstring(PromptText(prompt::kColourImageNotEditable)) + PromptText(prompt::kYesNoDefaultYes);
}

int IsmConvertEntityToBitonal(ZcDbObjectId entity) {
  CIsmColorImage image;
  if (!image.Init(entity)) return 0;
  return image.ConvertToBitonal();
}

// The first argument is unused. With message boxes the user picks among three operations; on the
// command line the only offer is conversion to bitonal.
int IsmOfferColorWorkflow(int, ZcDbObjectId entity) {
  if (UseMessageBoxes()) return IsmColorOperationChoice(entity);
  int answer = 1;
  if (!InputKeyword(YesNoKeywords, PromptText(prompt::kYesNoKeywords),
                    ColourQuestionOnTheCommandLine().c_str(), &answer)) {
    // Enter takes the default, yes.
    if (InputStatus != kInputEmpty) return 0;
    answer = 1;
  }
  if (answer != 1) return 0;
  return IsmConvertEntityToBitonal(entity);
}

int IsmColorOperationChoice(ZcDbObjectId entity) {
  ColorOperationParams params{};
  if (!CallColourLibrary(4, &params)) return 0;
  switch (params.operation) {
    case 0: return IsmReduceColorImage(entity);
    case 1: return IsmColorSeparation(entity);
    case 2: return IsmConvertEntityToBitonal(entity);
    default: return 0;
  }
}

// Tries images until one has a reducible depth, then gets the target count from the command line
// or the dialog. The dialog can also ask for a bitonal image instead, which ends the workflow
// through ConvertToBitonal.
int IsmReduceColorImage(ZcDbObjectId entity) {
  const int dialog = UseDialogs();
  ColourImageChoice choice(dialog, entity);
  CIsmColorImage image;
  std::int32_t count = 0;
  for (;;) {
    if (!choice.NextInitialised(image)) return 0;
    const int depth = image.colourDepth();
    if (depth != 8 && depth != 24 && depth != 32) {
      zcutPrintf(L"\n%s\n", PromptText(prompt::kColourDepthNotReducible));
      choice.Refuse();
      continue;
    }
    count = image.CountImageColors();
    // On the command line an image of 4 colours or fewer is refused, as there is nothing to
    // reduce. With the dialog any count goes on, because conversion to bitonal is still possible
    // there.
    if (dialog || count > kSmallestCount) break;
    zcutPrintf(L"\n%s\n", FormatPrompt(prompt::kNothingToReduce, {count}).c_str());
    choice.Refuse();
  }
  std::int32_t target = count;
  const std::int32_t largest = std::min(count, kLargestCount);
  if (!dialog) {
    if (!AskReductionCount(kSmallestCount, largest, target)) return 0;
  } else {
    // The remembered count is lowered for good, even if the dialog is cancelled: after 256, an
    // image of 40 colours offers 40, and so does a later image with more.
    RememberedReductionCount = std::min(RememberedReductionCount, count);
    ColorReductionParams params{RememberedReductionCount, count, largest, kSmallestCount, 0};
    if (!CallColourLibrary(3, &params)) return 0;
    if (params.reduce == 0) return image.ConvertToBitonal();
    RememberedReductionCount = params.count;
    target = params.count;
  }
  zcutPrintf(L"%s\n", PromptText(prompt::kReducingColours));
  try {
    return image.ReduceColors(target);
  } catch (const std::exception&) {
    ReportEditError(kReditOutOfMemory);
    return 0;
  }
}

// Counts the colours, asks for the image count, layer mode and format, opens one engine layer per
// colour, and lets the second dialog distribute the colours. Files are written only after that
// dialog returns IDOK.
int IsmColorSeparation(ZcDbObjectId entity) {
  // The separation takes the engine's raster layers 0 .. colour count - 1.
  ReleaseAllImages();
  const int dialog = UseDialogs();
  ColourImageChoice choice(dialog, entity);
  CIsmColorImage image;
  std::int32_t count = 0;
  for (;;) {
    if (!choice.NextInitialised(image)) return 0;
    // The limit itself is refused: 131055 is the longest side that passes.
    if (image.width() >= kLargestSide || image.height() >= kLargestSide) {
      WarningBox(PromptText(prompt::kImageTooLarge));
      choice.Refuse();
      continue;
    }
    count = image.CountImageColors();
    if (count <= CColorSepData::kMaxColours) break;
    WarningBox(PromptText(prompt::kTooManyColoursToSeparate));
    choice.Refuse();
  }

  CClrSepAssignLayers assign(zcedGetMainWindow(), count, image.fileName());
  if (assign.DoModal() != IDOK) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(0));
  const std::int32_t layerMode = assign.layerMode();
  std::int32_t format = assign.outputFormat();
  image.SetOutputNames(format);

  zcutPrintf(L"\n%s", PromptText(prompt::kSeparatingColours));
  const int created = image.CreateColorLayers();
  zcutPrintf(L"\n");
  if (!created) {
    // From CreateColorLayers on, each way out has to close the colour layers, even after a failed
    // creation. The earlier returns have none to close.
    image.CloseColorLayers();
    return 0;
  }
  CColorSepData data;
  if (!data.Init(count, assign.imageCount(), image.useCounts().data())) {
    image.CloseColorLayers();
    ReportEditError(kReditEngineShutDown);
    return 0;
  }
  FillSeparationColors(image, data);
  // Mode 3 offers the unlocked layers and mode 1 only the current one. Mode 2 leaves the names
  // empty, since its layers are made after the dialog, when images may have been added or renamed.
  if (layerMode == 3) {
    if (ListUnlockedLayerNames(data.layerNames())) data.SetupImageLayers();
  } else if (layerMode == 1) {
    resbuf value{};
    if (zcedGetVar(PromptText(prompt::kCurrentLayerVariable), &value) == RTNORM &&
        value.restype == RTSTR && value.resval.rstring) {
      data.layerNames().push_back(value.resval.rstring);
      // The caller owns the string that zcedGetVar returns. The line above has copied it into the
      // vector, so it can be released here.
      std::free(value.resval.rstring);
      data.SetupImageLayers();
    }
  }

  int written = 0;
  {
    // The enclosing block destroys the dialog, and with it the preview, before CloseColorLayers
    // takes away the layers the preview draws from.
    const ClrSepImageNames names{image.fileName(), image.folder(), image.outputBaseName(),
                                 image.outputExtension()};
    CClrSepColorDlg colours(zcedGetMainWindow(), &data, &names);
    if (colours.DoModal() == IDOK) {
      if (layerMode == 2) MakeSeparationLayers(data);
      written = image.WriteSeparatedImages(data, format, layerMode);
    }
  }
  image.CloseColorLayers();
  return written ? 1 : 0;
}

// The outputs are zeroed first, so they hold zeros when the dialog is cancelled or fails. The pick
// flag is 1 only for answer 2.
int AskNewImageDialog(std::int32_t& dpi, double& width, double& height, std::uint8_t& pick) {
  dpi = 0;
  width = height = 0;
  pick = 0;
  NewImageDialogParams params{};
  params.inches = CurrentImageRecord->units == 1 ? 1 : 0;
  // A zero limit in the image record is passed on as 0; any other value is replaced by
  // kPixelCountLimit.
  params.pixelLimit = CurrentImageRecord->pixelLimit == 0 ? 0 : kPixelCountLimit;
  params.sideLimit = kLargestSide;
  params.smallestSide = 20;
  if (!CallColourLibrary(8, &params)) {
    PrintSystemError(params.systemError);
    return 0;
  }
  dpi = std::int32_t(params.dpi);
  width = params.width;
  height = params.height;
  pick = params.answer == 2 ? 1 : 0;
  return 1;
}

// The colour operations are reached through the image choice; the commands only say so.
int CmdJBITONAL() { return PointToTheImageChoice(0); }
// Shows the same note as its neighbours but returns 1 where they return 0.
int CmdJFILTER() { return PointToTheImageChoice(1); }
int CmdJREDUCE() { return PointToTheImageChoice(0); }
int CmdJSEPARATE() { return PointToTheImageChoice(0); }
