#include "image/reduced_originals.h"

#include <map>

#include "frame/command_input.h"
#include "frame/dialog_mode.h"
#include "frame/input_status.h"
#include "frame/keyword_table.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "frame/save_watch.h"

namespace {

// Definition -> the file it showed when its colours were reduced.
std::map<ZcDbObjectId, std::wstring>& ReducedOriginals() {
  static std::map<ZcDbObjectId, std::wstring> reduced;
  return reduced;
}

}  // namespace

void IsmNoteReducedOriginal(ZcDbObjectId definition, const std::wstring& fileName) {
  ReducedOriginals().emplace(definition, fileName);
}

bool IsmIsReducedOriginal(ZcDbObjectId definition, const std::wstring& fileName) {
  const auto found = ReducedOriginals().find(definition);
  return found != ReducedOriginals().end() && found->second == fileName;
}

void IsmForgetReducedOriginal(ZcDbObjectId definition) { ReducedOriginals().erase(definition); }

int IsmAskReplaceReducedOriginal(const std::wstring& fileName, const std::wstring& target) {
  const std::wstring question =
      L"The colour reduction changed image " + fileName +
      (target == fileName ? L": replace its original file with the reduced image?"
                          : L": save the reduced image to " + target + L" (the original file stays as it is)?");
  int answer = 0;
  if (UseMessageBoxes()) {
    if (!AskYesNoCancel(question.c_str(), &answer)) return -1;
    return answer;
  }
  const std::wstring prompt = L"\n" + question + L" [Yes/No] <No>: ";
  if (InputKeyword(YesNoKeywords, PromptText(prompt::kYesNoKeywords), prompt.c_str(), &answer))
    return answer == 1 ? 1 : 0;
  return InputStatus == kInputEmpty ? 0 : -1;
}
