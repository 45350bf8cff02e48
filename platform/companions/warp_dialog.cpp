#include "platform/companions/warp_dialog.h"

#include <algorithm>
#include <cwctype>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"

namespace {

WarpTextCallback ControlText = nullptr;

// Keys of the controls the stand-in names in its notes: the title, then one per choice.
constexpr int kTitleKey = 5001;
constexpr int kChoiceKeys[] = {5002, 5003, 5004, 5005, 5006, 5007};
const wchar_t* const kChoiceWords[] = {L"add", L"delete", L"edit", L"clear", L"grid", L"warp"};

std::wstring KeyText(int key, const wchar_t* fallback) {
  const wchar_t* text = ControlText != nullptr ? ControlText(key) : nullptr;
  return text != nullptr ? text : fallback;
}

std::wstring Number(double value) {
  std::wostringstream out;
  out << value;
  return out.str();
}

std::wstring PairList(const ZcGePoint2dArray& sources, const ZcGePoint2dArray& destinations) {
  std::wstring list;
  const int count = std::min(sources.length(), destinations.length());
  for (int i = 0; i < count; ++i) {
    list += L"\n  " + std::to_wstring(i + 1) + L": " + Number(sources.at(i).x) + L"," +
            Number(sources.at(i).y) + L" -> " + Number(destinations.at(i).x) + L"," +
            Number(destinations.at(i).y);
  }
  return list;
}

int SetTextCallback(void*, WarpTextCallback callback) {
  ControlText = callback;
  return 1;
}

int ShowDialog(void*, std::int16_t* action, std::int16_t* continueFlag, ZcGePoint2dArray* sources,
               ZcGePoint2dArray* destinations, std::int32_t* selectedPair) {
  if (action == nullptr || continueFlag == nullptr || sources == nullptr ||
      destinations == nullptr || selectedPair == nullptr) {
    return 0;
  }
  std::wstring note = L"[" + KeyText(kTitleKey, L"control points") + L"]";
  for (int k = 0; k < 6; ++k) note += (k == 0 ? L" " : L", ") + KeyText(kChoiceKeys[k], kChoiceWords[k]);
  note += PairList(*sources, *destinations);

  std::wistringstream words(jovhost::TakeAnswerOrCancel("dialog"));
  std::wstring word;
  words >> word;
  for (wchar_t& c : word) c = wchar_t(std::towlower(c));
  int chosen = -1;
  for (int k = 0; k < 6; ++k) {
    if (word == kChoiceWords[k]) chosen = k;
  }
  if (chosen < 0) {
    jovhost::TranscriptNote(note + L"\n  -> cancel");
    return 0;
  }
  int pair = 0;
  std::int32_t selected = -1;
  if ((words >> pair) && pair >= 1 && pair <= destinations->length()) selected = pair - 1;
  *selectedPair = selected;
  *continueFlag = chosen == 5 ? 0 : 1;
  *action = chosen == 5 ? 0 : std::int16_t(chosen + 1);
  std::wstring taken = kChoiceWords[chosen];
  if ((chosen == 1 || chosen == 2)) taken += selected < 0 ? L" (none selected)" : L" " + std::to_wstring(selected + 1);
  jovhost::TranscriptNote(note + L"\n  -> " + taken);
  return 1;
}

[[maybe_unused]] const bool registered = (jovhost::RegisterDialogWords(
    "control points (JWARP)", "add, delete N, edit N, clear, grid or warp (N: the pair's number)"), true);

}  // namespace

Zelk28Proc Zelk28Ordinal(int ordinal) {
  switch (ordinal) {
    case 2: return reinterpret_cast<Zelk28Proc>(&ShowDialog);
    case 3: return reinterpret_cast<Zelk28Proc>(&SetTextCallback);
    default: return nullptr;
  }
}
