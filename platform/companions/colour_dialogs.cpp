/*
 * Answers three colour dialogs from the script: the choice of operation, the reduction settings
 * and the settings of a new image. Each casts its record to the matching type, takes the answer as
 * lower-case words, checks it against the limits in the record and notes offer and answer in the
 * transcript. Return 1 means that the output fields were set, 0 a null record, a cancel or a
 * refusal. The accepted answer words are registered during static initialisation.
 */
#include "platform/companions/colour_dialogs.h"

#include <cwctype>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"
#include "platform/numbers/classic_numbers.h"

namespace {

// Splits at white space and lowers the case, so answers match whatever their spacing or capitals.
// Blank text gives an empty list.
std::vector<std::wstring> Words(const std::wstring& answer) {
  std::wistringstream stream(answer);
  std::vector<std::wstring> words;
  for (std::wstring word; stream >> word;) {
    for (wchar_t& c : word) c = wchar_t(std::towlower(c));
    words.push_back(word);
  }
  return words;
}

// The dialog's answer as words; "cancel" when the script gave none.
std::vector<std::wstring> TakeWords() {
  std::vector<std::wstring> words = Words(jovhost::TakeAnswerOrCancel("dialog"));
  // The dialogs read words[0] without a test and rely on this entry being there.
  if (words.empty()) words.push_back(L"cancel");
  return words;
}

// A number of at most 12 characters within the bounds.
bool NumberWithin(const std::wstring& word, double least, double most, double& value) {
  // The length is tested first, then the parse, then the bounds, which are inclusive. The value
  // may have been written even when the result is false, so it counts only after a true result.
  return word.size() <= 12 && ReadNumber(word, value) && value >= least && value <= most;
}

std::wstring Joined(const std::vector<std::wstring>& words) {
  std::wstring text;
  for (const std::wstring& word : words) text += (text.empty() ? L"" : L" ") + word;
  return text;
}

}  // namespace

int JovColorChooseOperation(void*, void* record, const PromptLookups*) {
  auto* params = static_cast<ColorOperationParams*>(record);
  if (!params) return 0;
  static const wchar_t* const kNames[] = {L"reduce", L"separate", L"bitonal"};
  const std::vector<std::wstring> words = TakeWords();
  // Stays -1 until a name or its position matches: "separate" and "1" both give 1. Only the first
  // word is looked at, so words after it do not matter.
  int chosen = -1;
  for (int i = 0; i < 3; ++i)
    if (words[0] == kNames[i] || words[0] == std::to_wstring(i)) chosen = i;
  std::wstring shown = L"[colour operation] reduce, separate, bitonal";
  if (chosen < 0) {
    jovhost::TranscriptNote(shown + L"\n  -> " + (words[0] == L"cancel" ? L"cancel" : L"no operation \"" + Joined(words) + L"\": cancel"));
    return 0;
  }
  // The position in kNames is the operation number given back to the caller, so the order of the
  // names must stay as it is.
  params->operation = chosen;
  jovhost::TranscriptNote(shown + L"\n  -> " + kNames[chosen]);
  return 1;
}

// The comma expression runs the registrations in order and ends in true, which gives the constant
// its value.
[[maybe_unused]] const bool registered =
    (jovhost::RegisterDialogWords("colour operation (JACTIVE on a colour image)", "reduce, separate or bitonal"),
     jovhost::RegisterDialogWords("colour reduction", "COUNT (the colours to keep), ok (the count offered) or bitonal"),
     // The separation's two dialogs take the plug-in dialogs' actions ("show" lists the ids);
     // Enter ("ok") in the second one renames the image, so a script finishes it with Apply.
     jovhost::RegisterDialogWords(
         "Assign Image Layers (separate, first)",
         "type 1008 COUNT, click 1005|1006|1007 (layers), select 1041 N (format), click 1051 or ok (Next), "
         "show"),
     jovhost::RegisterDialogWords(
         "Colour Separation (separate, second)",
         "type 1023 NAME then click 1033 or ok (Rename), click 1032 (New), select 1023 N (image), select 1024 N (layer), "
         "click 1027|1038|1028 (>> >>| <<), drag X1 Y1 X2 Y2, rclick X Y, show, canvas ID, "
         "click 1036 (Apply Separation: ends the dialog)"),
     jovhost::RegisterDialogWords("new image (JCREATE)", "DPI WIDTH HEIGHT (in pixels) or pick DPI (the size picked in the drawing)"),
     true);

int JovColorReductionSettings(void*, void* record, const PromptLookups*) {
  auto* params = static_cast<ColorReductionParams*>(record);
  if (!params) return 0;
  // Counting stops a little past the 256 colours a reduced image can keep.
  const std::wstring inUse = params->imageColours > 256 ? L"more than 256" : std::to_wstring(params->imageColours);
  std::wstring shown = L"[colour reduction] " + inUse + L" colours in use, " + std::to_wstring(params->smallest) + L" to " +
                       std::to_wstring(params->largest) + L", offered " +
                       std::to_wstring(params->count) + L"\n  -> ";
  const std::vector<std::wstring> words = TakeWords();
  double count = 0;
  if (words[0] == L"bitonal") {
    // The count is left as offered here; the caller has to read this field before using the count.
    params->reduce = 0;
    jovhost::TranscriptNote(shown + L"bitonal");
    return 1;
  }
  if (words[0] == L"ok") {
    // Takes the offered count as it stands; the range test below applies to a count given in the
    // answer.
    count = params->count;
  } else if (words[0] == L"cancel") {
    jovhost::TranscriptNote(shown + L"cancel");
    return 0;
  } else if (!NumberWithin(words[0], params->smallest, params->largest, count) ||
             count != double(std::int32_t(count))) {
    // A count is refused when it is out of range or not whole. The bounds are tested first, so the
    // cast to an integer sees a value that fits: 16.5 becomes 16, differs from the original and is
    // refused.
    jovhost::TranscriptNote(shown + L"\"" + Joined(words) + L"\" refused: cancel");
    return 0;
  }
  params->count = std::int32_t(count);
  params->reduce = 1;
  jovhost::TranscriptNote(shown + std::to_wstring(params->count) + L" colours");
  return 1;
}

int JovColorNewImageSettings(void*, void* record, const PromptLookups*) {
  auto* params = static_cast<NewImageDialogParams*>(record);
  if (!params) return 0;
  // Cleared before the answer is taken, so a cancel or a refusal is not read as a system error.
  params->systemError = 0;
  std::wstring shown = L"[new image] sizes in " + std::wstring(params->inches ? L"inches" : L"millimetres") +
                       L", sides " + std::to_wstring(params->smallestSide) + L" to " +
                       std::to_wstring(params->sideLimit) + L" pixels, " +
                       (params->pixelLimit == 0 ? std::wstring(L"no pixel limit")
                                                : L"at most " + std::to_wstring(params->pixelLimit) + L" pixels") +
                       L"\n  -> ";
  const std::vector<std::wstring> words = TakeWords();
  // The sides are compared and multiplied as doubles, so the area cannot overflow a 32-bit
  // integer: 60000 by 60000 is 3,600,000,000 pixels.
  const double side = params->sideLimit;
  double dpi = 0, width = 0, height = 0;
  bool taken = false;
  if (words[0] == L"pick" && words.size() == 2) {
    // The resolution must lie from 1 to 1,000,000. Width and height stay 0 and are written back as
    // 0, since the size is still to be picked.
    taken = NumberWithin(words[1], 1, 1e6, dpi);
  } else if (words.size() == 3) {
    // The order is resolution, width, height. Each side must be within its limits, and then the
    // area within the pixel limit: with a limit of 1,000,000, 1000 by 1000 passes and 1001 by 1000
    // does not.
    taken = NumberWithin(words[0], 1, 1e6, dpi) && NumberWithin(words[1], params->smallestSide, side, width) &&
            NumberWithin(words[2], params->smallestSide, side, height) &&
            (params->pixelLimit == 0 || width * height <= double(params->pixelLimit));
  }
  if (!taken) {
    // A lone "cancel" matches neither form above and arrives here with the refused answers; only
    // the note differs.
    jovhost::TranscriptNote(shown + (words[0] == L"cancel" ? L"cancel" : L"\"" + Joined(words) + L"\" refused: cancel"));
    return 0;
  }
  params->dpi = dpi;
  params->width = width;
  params->height = height;
  // An accepted answer that starts with "pick" has exactly two words, because in the three-word
  // form the first word must be a number.
  params->answer = words[0] == L"pick" ? 2 : 1;
  jovhost::TranscriptNote(shown + Joined(words));
  return 1;
}
