/*
 * Runs the raster array dialog from a script: it describes the offered record, takes one answer,
 * applies it to a copy and writes the copy back when the whole answer is accepted. The answer is
 * split into lower-case words; the first selects the form and the word count must fit it.
 * Cancelled and refused answers both return 0, and the transcript tells them apart.
 */
#include "platform/companions/array_dialog.h"

#include <cmath>
#include <cwchar>
#include <cwctype>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"
#include "platform/numbers/classic_numbers.h"

namespace {

constexpr double kLargestCount = 32767;

std::vector<std::wstring> AnswerWords() {
  std::wistringstream stream(jovhost::TakeAnswerOrCancel("dialog"));
  std::vector<std::wstring> words;
  for (std::wstring word; stream >> word;) {
    for (wchar_t& c : word) c = wchar_t(std::towlower(c));
    words.push_back(word);
  }
  // Keeps at least one word in the list, which lets the callers read words[0] without a test.
  if (words.empty()) words.push_back(L"cancel");
  return words;
}

// A finite number written whole (no trailing text); always in the C notation.
bool Number(const std::wstring& word, double& value) {
  // The length limit is tested before the parse; a word of 25 characters is refused whatever its
  // value.
  if (word.empty() || word.size() > 24) return false;
  wchar_t* end = nullptr;
  value = ReadDecimal(word.c_str(), &end);
  return end == word.c_str() + word.size() && std::isfinite(value);
}

bool Count(const std::wstring& word, std::int32_t& count) {
  double value = 0;
  // The range is tested before the conversion to an integer, so the cast cannot overflow. "3.0"
  // counts as 3, while "2.5" and "0" are refused.
  if (!Number(word, value) || value < 1 || value > kLargestCount || value != std::floor(value))
    return false;
  count = std::int32_t(value);
  return true;
}

std::wstring Shown(const ArrayDialogParams& p) {
  std::wostringstream text;
  text << L"[array] " << (p.rectangular ? L"rectangular" : L"polar") << L": " << p.rows << L" rows at "
       << p.rowSpacing << L", " << p.columns << L" columns at " << p.columnSpacing << L"; " << p.items
       << L" items over " << p.fillAngle << L" degrees, " << (p.rotate ? L"turned" : L"not turned");
  return text.str();
}

std::wstring Joined(const std::vector<std::wstring>& words) {
  std::wstring text;
  for (const std::wstring& word : words) text += (text.empty() ? L"" : L" ") + word;
  return text;
}

// The comma expression makes the registration run as this constant is initialised, without any
// call from the dialog itself.
[[maybe_unused]] const bool registered = (jovhost::RegisterDialogWords(
    "raster array (JARRAY)", "rectangular ROWS COLUMNS ROW-SPACING COLUMN-SPACING, "
    "polar ITEMS FILL-ANGLE yes|no (rotate the items), pick (the spacing picked in the drawing) or ok"), true);

// The answer applied to a copy of the record; false when it is refused.
bool Apply(const std::vector<std::wstring>& words, ArrayDialogParams& p) {
  // Fields are written as they are parsed, so a refused answer can leave the record half changed:
  // "rectangular 3 0 1 1" stores 3 rows and then fails on the columns. The caller therefore passes
  // a copy.
  const std::wstring& what = words[0];
  if (what == L"ok" && words.size() == 1) return true;
  if (what == L"pick" && words.size() == 1) {
    p.pickSpacing = 1;
    return true;
  }
  if (what == L"rectangular" && words.size() == 5) {
    p.rectangular = 1;
    return Count(words[1], p.rows) && Count(words[2], p.columns) && Number(words[3], p.rowSpacing) &&
           Number(words[4], p.columnSpacing);
  }
  if (what == L"polar" && words.size() == 4 && (words[3] == L"yes" || words[3] == L"no")) {
    p.rectangular = 0;
    p.rotate = words[3] == L"yes" ? 1 : 0;
    return Count(words[1], p.items) && Number(words[2], p.fillAngle) && p.fillAngle != 0 &&
           std::fabs(p.fillAngle) <= 360;
  }
  return false;
}

}  // namespace

int JovColorArrayDialog(void*, void* record, const PromptLookups*) {
  auto* params = static_cast<ArrayDialogParams*>(record);
  if (params == nullptr) return 0;
  // The two output fields are reset before the answer is taken, so a cancelled dialog leaves them
  // at 0 too.
  params->error = 0;
  params->pickSpacing = 0;
  // The offered values are put into text before the answer is applied, so the transcript shows
  // what the dialog presented, not the result.
  const std::wstring shown = Shown(*params) + L"\n  -> ";
  const std::vector<std::wstring> words = AnswerWords();
  if (words[0] == L"cancel") {
    jovhost::TranscriptNote(shown + L"cancel");
    return 0;
  }
  ArrayDialogParams chosen = *params;
  if (!Apply(words, chosen)) {
    jovhost::TranscriptNote(shown + L"\"" + Joined(words) + L"\" refused: cancel");
    return 0;
  }
  *params = chosen;
  jovhost::TranscriptNote(shown + Joined(words));
  return 1;
}
