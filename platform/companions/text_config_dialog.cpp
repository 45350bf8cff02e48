/*
 * Runs a text recognition settings dialog from script answers: the caller's record is copied into
 * a Settings value, each answer line edits that copy, and only ok writes it back. Shown describes
 * the settings as they were at opening, and accepted edits are appended to that note. Apply checks
 * and performs one edit; a refusal ends the dialog and drops the earlier edits as well. Write
 * makes the new blocks before it releases the old ones, all through the caller's allocate and
 * release functions.
 */
#include "platform/companions/text_config_dialog.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"
#include "platform/numbers/classic_numbers.h"

namespace {

constexpr std::size_t kPathMax = 255;
constexpr std::size_t kHeightMax = 8;
constexpr std::size_t kAmbiguousMax = 20;
constexpr std::size_t kAmbiguousChars = 8;

// The dialog's working copy of the record, in plain containers.
struct Settings {
  double minHeight = 0, maxHeight = 0, spaceSize = 0, charAlignment = 0;
  int maxSpaces = 0, textRecogThreshold = 0, touchSplit = 0, high = 0, low = 0, checkOff = 0, keepRaster = 0;
  // Not taken from the record: both start at 0 for each run and become 1 only through the
  // save-font and save-words edits.
  int saveFont = 0, saveWords = 0;
  std::vector<std::wstring> fonts;
  int trainingFont = -1;
  std::vector<std::wstring> dictionaries;
  int trainingDictionary = -1;
  std::wstring similarity;
  // Degrees from 0 to 359 without duplicates.
  std::vector<int> orientations;  // ascending
  std::vector<std::wstring> ambiguous;
  std::vector<double> heights;
};

// A null array gives an empty list whatever the count says, and a null entry gives an empty text,
// so positions still match the record's indices.
std::vector<std::wstring> Texts(wchar_t* const* texts, int count) {
  std::vector<std::wstring> list;
  for (int i = 0; texts != nullptr && i < count; ++i) list.emplace_back(texts[i] != nullptr ? texts[i] : L"");
  return list;
}

Settings Read(const TextConfigRecord& r) {
  Settings s;
  s.minHeight = r.minHeight;
  s.maxHeight = r.maxHeight;
  s.spaceSize = r.spaceSize;
  s.charAlignment = r.charAlignment;
  s.maxSpaces = r.maxSpaces;
  s.textRecogThreshold = r.textRecogThreshold;
  s.touchSplit = r.touchSplit;
  s.high = r.wordHighSimilarity;
  s.low = r.wordLowSimilarity;
  s.checkOff = r.wordCheckOff;
  s.keepRaster = r.keepRaster;
  s.fonts = Texts(r.fontPaths, r.fontCount);
  // An index outside the list just read becomes -1, which also covers a null fontPaths with a
  // positive fontCount.
  s.trainingFont = r.trainingFont >= 0 && r.trainingFont < int(s.fonts.size()) ? r.trainingFont : -1;
  s.dictionaries = Texts(r.dictionaries, r.dictionaryCount);
  s.trainingDictionary =
      r.trainingDictionary >= 0 && r.trainingDictionary < int(s.dictionaries.size()) ? r.trainingDictionary : -1;
  s.similarity = r.similarityFile != nullptr ? r.similarityFile : L"";
  // The record keeps one flag per degree; walking them upwards turns flags at 0 and 90 into {0,
  // 90}.
  for (int d = 0; d < 360; ++d) {
    if (r.orientations[d]) s.orientations.push_back(d);
  }
  for (int i = 0; r.ambiguous != nullptr && i < r.ambiguousCount; ++i) {
    // wcsnlen stops after eight characters, so a full row is read correctly without relying on its
    // terminator.
    s.ambiguous.emplace_back(r.ambiguous[i], wcsnlen(r.ambiguous[i], kAmbiguousChars));
  }
  for (int i = 0; r.heights != nullptr && i < r.heightCount; ++i) s.heights.push_back(r.heights[i]);
  return s;
}

// Default stream formatting keeps six significant digits, so 0.1234567 is noted as 0.123457.
std::wstring Number(double value) {
  std::wostringstream out;
  out << value;
  return out.str();
}

// The dialog's control texts, by key; the fallback when the plug-in has none.
class Labels {
 public:
  explicit Labels(TextDialogLookup lookup) : lookup_(lookup) {}
  std::wstring operator()(int key, const wchar_t* fallback) const {
    const wchar_t* text = lookup_ != nullptr ? lookup_(key) : nullptr;
    return text != nullptr && text[0] != 0 ? text : fallback;
  }
  std::wstring yesNo(int value) const { return value ? (*this)(3050, L"yes") : (*this)(3051, L"no"); }
  std::wstring none() const { return (*this)(3049, L"none"); }

 private:
  TextDialogLookup lookup_;
};

std::wstring Joined(const std::vector<std::wstring>& words, const Labels& label) {
  std::wstring text;
  for (const std::wstring& word : words) text += (text.empty() ? L"" : L" ") + word;
  return text.empty() ? label.none() : text;
}

// Numbers run from 1, matching what the font-, dict- and train edits take. A marked of -1 equals
// no position, so no line gets the mark.
std::wstring Listed(const std::vector<std::wstring>& items, int marked, const std::wstring& mark) {
  std::wstring text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    text += L"\n    " + std::to_wstring(i + 1) + L": " + items[i] + (int(i) == marked ? L" (" + mark + L")" : L"");
  }
  return text;
}

// The smallest orientation comes straight from the record, so it appears as stored even if the
// flags disagree. checkOff is turned round so that yes means words are checked.
std::wstring Shown(const Settings& s, const TextConfigRecord& r, const Labels& label) {
  std::vector<std::wstring> heights, orientations;
  for (double h : s.heights) heights.push_back(Number(h));
  for (int d : s.orientations) orientations.push_back(std::to_wstring(d));
  std::wostringstream text;
  text << L"[" << label(3001, L"Text recognition settings") << L"]\n  "
       << label(3018, L"Smallest character height") << L": " << Number(s.minHeight) << L", "
       << label(3019, L"Largest character height") << L": " << Number(s.maxHeight) << L", "
       << label(3020, L"Text heights offered") << L": " << Joined(heights, label) << L"\n  "
       << label(3035, L"Space size") << L": " << Number(s.spaceSize) << L", "
       << label(3036, L"Largest number of spaces") << L": " << s.maxSpaces << L", "
       << label(3037, L"Character alignment") << L": " << Number(s.charAlignment) << L", "
       << label(3041, L"Recognition threshold") << L": " << s.textRecogThreshold << L"\n  "
       << label(3042, L"Split touching characters") << L": " << label.yesNo(s.touchSplit) << L", "
       << label(3040, L"Keep the recognised raster") << L": " << label.yesNo(s.keepRaster) << L"\n  "
       << label(3011, L"Orientations") << L": " << Joined(orientations, label) << L" ("
       << label(3070, L"smallest in use") << L": " << r.smallestOrientation << L")\n  "
       << label(3038, L"Ambiguous characters") << L": " << Joined(s.ambiguous, label) << L"\n  "
       << label(3002, L"Recognition fonts") << L":" << Listed(s.fonts, s.trainingFont, label(3068, L"marked for training"))
       << L"\n  " << label(3021, L"Word dictionaries") << L":"
       << Listed(s.dictionaries, s.trainingDictionary, label(3069, L"training dictionary")) << L"\n  "
       << label(3026, L"Check words against the dictionaries") << L": " << label.yesNo(!s.checkOff) << L", "
       << label(3033, L"Lowest word similarity") << L": " << s.low << L", "
       << label(3032, L"Highest word similarity") << L": " << s.high << L"\n  "
       << label(3027, L"Similarity file") << L": " << (s.similarity.empty() ? label.none() : s.similarity);
  return text.str();
}

// Accepts a word only when ReadDecimal stops exactly at its end and the result is finite. value
// may be overwritten even when the answer is false.
bool Real(const std::wstring& word, double& value) {
  if (word.empty() || word.size() > 24) return false;
  wchar_t* end = nullptr;
  value = ReadDecimal(word.c_str(), &end);
  return end == word.c_str() + word.size() && std::isfinite(value);
}

// The range test comes before the cast, so the number fits an int. With limits 0 and 100, 40
// passes, 100.5 is out of range, and 12.5 fails because floor gives 12. value changes only on
// success.
bool Whole(const std::wstring& word, int least, int most, int& value) {
  double real = 0;
  if (!Real(word, real) || real < least || real > most || real != std::floor(real)) return false;
  value = int(real);
  return true;
}

// The caller lowers only the verb, so "YES" is refused here.
bool YesNo(const std::wstring& word, int& value) {
  if (word != L"yes" && word != L"no") return false;
  value = word == L"yes" ? 1 : 0;
  return true;
}

// An index from 1 into a list, or "none" for -1 where allowed.
bool Index(const std::wstring& word, std::size_t size, bool noneAllowed, int& index) {
  if (noneAllowed && word == L"none") {
    index = -1;
    return true;
  }
  int n = 0;
  // An empty list gives the range 1 to 0, which no number meets. In a list of five, 3 becomes
  // index 2 and 6 is refused.
  if (!Whole(word, 1, int(size), n)) return false;
  index = n - 1;
  return true;
}

// Removes item `index`, moving the marked one along with its list.
void Remove(std::vector<std::wstring>& items, int index, int& marked) {
  // The index must lie inside the list, which Index has checked. With four items and the mark at
  // 3, removing 1 shifts the marked item to 2 and the mark follows; removing 3 clears the mark. A
  // mark of -1 stays.
  items.erase(items.begin() + index);
  if (marked == index) marked = -1;
  else if (marked > index) --marked;
}

// One edit applied to the settings; false when the dialog cannot take it.
bool Apply(const std::wstring& verb, const std::vector<std::wstring>& args, const std::wstring& rest,
           Settings& s) {
  // Edits with a single value read arg, which stays empty unless exactly one word follows the
  // verb. Edits that take a path use rest, since splitting at blanks would break the path.
  const bool one = args.size() == 1;
  const std::wstring arg = one ? args[0] : L"";
  int index = 0;
  if (verb == L"font+" || verb == L"dict+") {
    if (rest.empty() || rest.size() > kPathMax) return false;
    (verb == L"font+" ? s.fonts : s.dictionaries).push_back(rest);
    return true;
  }
  if (verb == L"similarity") {
    if (rest.empty() || rest.size() > kPathMax) return false;
    s.similarity = rest == L"none" ? L"" : rest;
    return true;
  }
  if (verb == L"font-") {
    if (!one || !Index(arg, s.fonts.size(), false, index)) return false;
    Remove(s.fonts, index, s.trainingFont);
    return true;
  }
  if (verb == L"dict-") {
    if (!one || !Index(arg, s.dictionaries.size(), false, index)) return false;
    Remove(s.dictionaries, index, s.trainingDictionary);
    return true;
  }
  if (verb == L"train") return one && Index(arg, s.fonts.size(), true, s.trainingFont);
  if (verb == L"train-dict") return one && Index(arg, s.dictionaries.size(), true, s.trainingDictionary);
  if (verb == L"save-font") return one && YesNo(arg, s.saveFont);
  if (verb == L"save-words") return one && YesNo(arg, s.saveWords);
  if (verb == L"touch") return one && YesNo(arg, s.touchSplit);
  if (verb == L"keep-raster") return one && YesNo(arg, s.keepRaster);
  if (verb == L"check") {
    int check = 0;
    if (!one || !YesNo(arg, check)) return false;
    s.checkOff = check ? 0 : 1;
    return true;
  }
  if (verb == L"threshold") return one && Whole(arg, 0, 100, s.textRecogThreshold);
  if (verb == L"spaces") return one && Whole(arg, 0, 100, s.maxSpaces);
  if (verb == L"high") return one && Whole(arg, 0, 100, s.high);
  if (verb == L"low") return one && Whole(arg, 0, 100, s.low);
  // Real stores its result before the limits are tested, so a refused number may already be in s.
  // A caller must drop s after a false return, as ShowConfigDialog does. The same holds for align,
  // min and max.
  if (verb == L"space") return one && Real(arg, s.spaceSize) && s.spaceSize > 0 && s.spaceSize <= 10;
  if (verb == L"align") return one && Real(arg, s.charAlignment) && s.charAlignment >= 0 && s.charAlignment <= 2;
  if (verb == L"min") return one && Real(arg, s.minHeight) && s.minHeight > 0;
  if (verb == L"max") return one && Real(arg, s.maxHeight) && s.maxHeight > 0;
  const bool none = one && arg == L"none";
  if (verb == L"orient") {
    // One flag per degree sorts the list and removes duplicates: "90 0 90" ends as {0, 90}. A bad
    // word returns before the old list is cleared.
    std::vector<bool> used(360, false);
    for (std::size_t i = 0; !none && i < args.size(); ++i) {
      int degrees = 0;
      if (!Whole(args[i], 0, 359, degrees)) return false;
      used[degrees] = true;
    }
    if (args.empty()) return false;
    s.orientations.clear();
    for (int d = 0; d < 360; ++d) {
      if (used[d]) s.orientations.push_back(d);
    }
    return true;
  }
  if (verb == L"heights") {
    if (args.empty() || args.size() > kHeightMax) return false;
    // Built apart so that a bad height leaves the old list whole. Order and duplicates stay as
    // typed, unlike the orientations; a lone "none" skips the loop and gives an empty list.
    std::vector<double> heights;
    for (std::size_t i = 0; !none && i < args.size(); ++i) {
      double h = 0;
      if (!Real(args[i], h) || h <= 0) return false;
      heights.push_back(h);
    }
    s.heights = heights;
    return true;
  }
  if (verb == L"ambiguous") {
    if (args.empty() || args.size() > kAmbiguousMax) return false;
    std::vector<std::wstring> groups;
    for (std::size_t i = 0; !none && i < args.size(); ++i) {
      // A longer group would not fit the rows of nine that Write fills, eight characters and a
      // terminator.
      if (args[i].size() > kAmbiguousChars) return false;
      groups.push_back(args[i]);
    }
    s.ambiguous = groups;
    return true;
  }
  return false;
}

// A C-heap copy of the texts through the library's allocator; false when memory is short.
bool Allocated(const std::vector<std::wstring>& items, TextDialogAllocate allocate, wchar_t**& out) {
  // The extra slot keeps the request above zero for an empty list.
  out = static_cast<wchar_t**>(allocate(items.size() + 1, sizeof(wchar_t*)));
  if (out == nullptr) return false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    out[i] = static_cast<wchar_t*>(allocate(items[i].size() + 1, sizeof(wchar_t)));
    // The array is only partly filled here, yet Write releases it by its full count. allocate must
    // therefore hand out zeroed memory, so that the remaining slots read as null.
    if (out[i] == nullptr) return false;
    std::wmemcpy(out[i], items[i].c_str(), items[i].size() + 1);
  }
  return true;
}

// Frees the texts before the array that points to them. release must accept null, as it is also
// called for a null array and for unfilled slots.
void Released(wchar_t** texts, std::size_t count, TextDialogRelease release) {
  for (std::size_t i = 0; texts != nullptr && i < count; ++i) release(texts[i]);
  release(texts);
}

// Replaces the record's lists with the settings' through the allocator and releaser; the
// record is left as it was when memory runs short.
bool Write(const Settings& s, TextConfigRecord& r, TextDialogAllocate allocate, TextDialogRelease release) {
  wchar_t** fonts = nullptr;
  wchar_t** dictionaries = nullptr;
  wchar_t** similarity = nullptr;
  auto* ambiguous = static_cast<wchar_t(*)[9]>(allocate(s.ambiguous.size() + 1, sizeof(wchar_t[9])));
  auto* heights = static_cast<double*>(allocate(s.heights.size() + 1, sizeof(double)));
  // The chain stops at the first failure, so lists not yet tried stay null and the clean-up below
  // skips them.
  const bool made = Allocated(s.fonts, allocate, fonts) && Allocated(s.dictionaries, allocate, dictionaries) &&
                    Allocated({s.similarity}, allocate, similarity) && ambiguous != nullptr && heights != nullptr;
  if (!made) {
    if (fonts != nullptr) Released(fonts, s.fonts.size(), release);
    if (dictionaries != nullptr) Released(dictionaries, s.dictionaries.size(), release);
    if (similarity != nullptr) Released(similarity, 1, release);
    release(ambiguous);
    release(heights);
    return false;
  }
  // Copies the characters without a terminator, so the row must come zeroed from allocate; a group
  // of eight leaves the ninth place as its end.
  for (std::size_t i = 0; i < s.ambiguous.size(); ++i) std::wmemcpy(ambiguous[i], s.ambiguous[i].c_str(), s.ambiguous[i].size());
  for (std::size_t i = 0; i < s.heights.size(); ++i) heights[i] = s.heights[i];

  // The old counts are needed to free each text, so this must come before the new counts are
  // stored. s holds its own copies and does not depend on these blocks.
  Released(r.fontPaths, std::size_t(r.fontPaths != nullptr ? r.fontCount : 0), release);
  Released(r.dictionaries, std::size_t(r.dictionaries != nullptr ? r.dictionaryCount : 0), release);
  release(r.similarityFile);
  release(r.ambiguous);
  release(r.heights);

  r.minHeight = s.minHeight;
  r.maxHeight = s.maxHeight;
  r.spaceSize = s.spaceSize;
  r.maxSpaces = s.maxSpaces;
  r.charAlignment = s.charAlignment;
  r.textRecogThreshold = s.textRecogThreshold;
  r.touchSplit = s.touchSplit;
  r.wordHighSimilarity = s.high;
  r.wordLowSimilarity = s.low;
  r.wordCheckOff = s.checkOff;
  r.keepRaster = s.keepRaster;
  r.saveTrainingFont = s.saveFont;
  r.saveWords = s.saveWords;
  r.fontCount = int(s.fonts.size());
  r.fontPaths = fonts;
  r.trainingFont = s.trainingFont;
  r.dictionaryCount = int(s.dictionaries.size());
  r.dictionaries = dictionaries;
  r.trainingDictionary = s.trainingDictionary;
  // Only the text passes to the record; the one-slot array around it is released. An empty
  // similarity is stored as an empty text, not as null.
  r.similarityFile = similarity[0];
  release(similarity);
  for (int d = 0; d < 360; ++d) r.orientations[d] = 0;
  for (int d : s.orientations) r.orientations[d] = 1;
  // The first entry is the smallest because Read and Apply both build the list upwards. With no
  // orientations 0 is stored, the same as when 0 degrees is in use.
  r.smallestOrientation = s.orientations.empty() ? 0 : s.orientations.front();
  r.ambiguousCount = int(s.ambiguous.size());
  r.ambiguous = ambiguous;
  r.heightCount = int(s.heights.size());
  r.heights = heights;
  return true;
}

// The answer after its first word, without the blanks around it (paths may hold blanks).
std::wstring AfterFirstWord(const std::wstring& answer) {
  // npos is passed on from search to search, so a one-word answer gives an empty text. For "font+
  // a b " the gap is at 5, the rest starts at 6 and the last non-blank is at 8, so three
  // characters remain: "a b".
  const wchar_t* blanks = L" \t";
  const std::size_t verb = answer.find_first_not_of(blanks);
  const std::size_t gap = verb == std::wstring::npos ? verb : answer.find_first_of(blanks, verb);
  const std::size_t start = gap == std::wstring::npos ? gap : answer.find_first_not_of(blanks, gap);
  if (start == std::wstring::npos) return L"";
  return answer.substr(start, answer.find_last_not_of(blanks) + 1 - start);
}

int ShowConfigDialog(TextConfigRecord* record, TextDialogLookup lookup, TextDialogAllocate allocate,
                     TextDialogRelease release) {
  if (record == nullptr || allocate == nullptr || release == nullptr) return 0;
  // Cleared before the first answer, so a cancelled dialog also leaves both flags at 0 in the
  // record.
  record->saveTrainingFont = 0;
  record->saveWords = 0;
  Settings settings = Read(*record);
  std::wstring note = Shown(settings, *record, Labels(lookup));
  // Each way out of the loop writes the note once, just before returning. A blank answer counts as
  // cancel, and words after ok are ignored.
  for (;;) {
    const std::wstring answer = jovhost::TakeAnswerOrCancel("dialog");
    std::wistringstream stream(answer);
    std::wstring verb;
    stream >> verb;
    for (wchar_t& c : verb) c = wchar_t(std::towlower(c));
    std::vector<std::wstring> args;
    for (std::wstring word; stream >> word;) args.push_back(word);
    const std::wstring rest = AfterFirstWord(answer);
    if (verb == L"cancel" || verb.empty()) {
      jovhost::TranscriptNote(note + L"\n  -> cancel");
      return 0;
    }
    if (verb == L"ok") {
      if (!Write(settings, *record, allocate, release)) {
        jovhost::TranscriptNote(note + L"\n  -> out of memory: cancel");
        return 0;
      }
      jovhost::TranscriptNote(note + L"\n  -> ok");
      return 1;
    }
    if (!Apply(verb, args, rest, settings)) {
      jovhost::TranscriptNote(note + L"\n  -> \"" + answer + L"\" refused: cancel");
      return 0;
    }
    note += L"\n  -> " + answer;
  }
}

// One "@dialog" line per edit, until ok or cancel.
[[maybe_unused]] const bool registered = (jovhost::RegisterDialogWords(
    "text recognition settings (JTCONFIG), one edit a line",
    "font+ PATH, font- N, train N|none, save-font yes|no, dict+ PATH, dict- N, train-dict N|none, "
    "save-words yes|no, similarity PATH|none, check yes|no, high P, low P, threshold P (P: 0 to 100), "
    "spaces N, space SIZE, align A (0 to 2), min H, max H, heights H...|none, orient DEGREES...|none, "
    "ambiguous GROUP...|none, touch yes|no, keep-raster yes|no; ok"), true);

}  // namespace

// Offers the dialog as ordinal 1; other ordinals give null, which a caller must test for before
// calling.
Quorb28ConfigDialog Quorb28Ordinal(int ordinal) { return ordinal == 1 ? &ShowConfigDialog : nullptr; }
