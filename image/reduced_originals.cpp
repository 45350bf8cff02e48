#include "image/reduced_originals.h"

#include <algorithm>
#include <map>
#include <vector>

#include "frame/command_input.h"
#include "frame/dialog_mode.h"
#include "frame/input_status.h"
#include "frame/keyword_table.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "frame/save_watch.h"

namespace {

// A definition and the file it showed when its colours were reduced.
struct ReducedOriginal {
  ZcDbObjectId definition;
  std::wstring fileName;
};

// The records of each open drawing. Ids are compared as they are (never through their handles,
// which repeat across drawings and whose objects go with a closed drawing), and a drawing's
// records go with it.
std::map<const ZcDbDatabase*, std::vector<ReducedOriginal>>& ReducedOriginals() {
  static std::map<const ZcDbDatabase*, std::vector<ReducedOriginal>> reduced;
  return reduced;
}

std::vector<ReducedOriginal>* RecordsOf(ZcDbObjectId definition) {
  if (definition.isNull()) return nullptr;
  const auto found = ReducedOriginals().find(definition.database());
  return found == ReducedOriginals().end() ? nullptr : &found->second;
}

}  // namespace

void IsmNoteReducedOriginal(ZcDbObjectId definition, const std::wstring& fileName) {
  if (definition.isNull() || IsmIsReducedOriginal(definition, fileName)) return;
  IsmForgetReducedOriginal(definition);
  ReducedOriginals()[definition.database()].push_back({definition, fileName});
}

bool IsmIsReducedOriginal(ZcDbObjectId definition, const std::wstring& fileName) {
  const std::vector<ReducedOriginal>* records = RecordsOf(definition);
  return records != nullptr &&
         std::any_of(records->begin(), records->end(), [&](const ReducedOriginal& record) {
           return record.definition == definition && record.fileName == fileName;
         });
}

void IsmForgetReducedOriginal(ZcDbObjectId definition) {
  if (std::vector<ReducedOriginal>* records = RecordsOf(definition))
    std::erase_if(*records, [&](const ReducedOriginal& record) { return record.definition == definition; });
}

void IsmForgetReducedOriginals(const ZcDbDatabase* drawing) { ReducedOriginals().erase(drawing); }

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
