#include "textrec/text_training_dialogs.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>

#include "frame/dcl_dialogs.h"
#include "frame/dcl_dialogs_shared.h"
#include "platform/numbers/classic_numbers.h"
#include "frame/prompt_tables.h"

namespace {

// Each entry has room for this many characters; it keeps kTrainEntryChars of them.
constexpr int kEntryBufferChars = 36;
// The edit boxes are read up to this many characters.
constexpr int kTypedChars = 32;
// Room for any double written with "%3.2f".
constexpr int kNumberTextChars = 512;

struct TrainingList {
  explicit TrainingList(int entryLimit) : limit(entryLimit) {
    for (int i = 0; i < kTrainCharacterSlots; ++i) entries[i] = texts[i];
  }
  int limit;
  int count = 0;
  wchar_t texts[kTrainCharacterSlots][kEntryBufferChars] = {};
  wchar_t* entries[kTrainCharacterSlots];
};

TrainingList CharacterList(kTrainCharacterLimit);
TrainingList OrientationList(kTrainOrientationLimit);
std::int16_t OrientationArray[kTrainOrientationSlots];
int CharactersOn = 0;
int OrientationsOn = 0;
// The DCL file of the running training dialog, for its two list editors.
int TrainingDclId = -1;

// The tiles of one list editor.
struct ListEditor {
  const wchar_t* dialog;
  const wchar_t* failureName;  // the name its opening failure reports
  const wchar_t* list;
  const wchar_t* edit;
  const wchar_t* add;
  const wchar_t* remove;
  const wchar_t* removeAll;
  TrainingList* entries;
  bool orientations;
};
const ListEditor kCharacterEditor{L"TextTrainChars", L"textTrainChar", L"listChars",
                                  L"editSearchChar", L"buttonAddChar", L"buttonDeleteChar",
                                  L"buttonDeleteAllChar", &CharacterList, false};
const ListEditor kOrientationEditor{L"TextTrainOrient", L"textTrainOrient", L"listOrient",
                                    L"editSearchOrient", L"buttonAddOrient",
                                    L"buttonDeleteOrient", L"buttonDeleteAllOrient",
                                    &OrientationList, true};

zds_hdlg OpenTrainingDialog(const wchar_t* name, const wchar_t* failureName) {
  zds_hdlg dialog = nullptr;
  if (zds_new_dialog(name, TrainingDclId, nullptr, &dialog) != RTNORM || dialog == nullptr) {
    const std::wstring message = std::wstring(DialogPromptText(1)) + L"\"" + failureName + L"\"\n";
    zcdbFail(message.c_str());
    return nullptr;
  }
  return dialog;
}

void FillList(zds_hdlg dialog, const wchar_t* key, const TrainingList& list) {
  zds_start_list(dialog, key, LIST_NEW, 0);
  for (int i = 0; i < list.count; ++i) {
    if (list.entries[i][0] != 0) zds_add_list(list.entries[i]);
  }
  zds_end_list();
}

// The entry at the end, unless the list is full or holds it already (first characters compared).
void AddEntry(TrainingList& list, const wchar_t* text) {
  if (list.count >= list.limit) return;
  for (int i = 0; i < list.count; ++i) {
    if (std::wcsncmp(list.entries[i], text, kTrainEntryChars) == 0) return;
  }
  wchar_t* entry = list.entries[list.count++];
  std::wcsncpy(entry, text, kTrainEntryChars);
  entry[kTrainEntryChars] = 0;
}

void RemoveEntry(TrainingList& list, int index) {
  for (int i = index; i + 1 < list.count; ++i) std::wcscpy(list.entries[i], list.entries[i + 1]);
  list.entries[--list.count][0] = 0;
}

// The whole degrees an orientation entry stands for: its value truncated, brought into 0..359.
std::int16_t OrientationDegrees(const wchar_t* entry) {
  double degrees = std::trunc(ReadDecimal(entry));
  if (!std::isfinite(degrees)) degrees = 0;
  if (degrees >= 360 || degrees <= -360) degrees = std::fmod(degrees, 360);
  if (degrees < 0) degrees += 360;
  return static_cast<std::int16_t>(degrees);
}

// ---- The list editors ----

const ListEditor& EditorOf(const zds_callback_packet* packet) {
  return *static_cast<const ListEditor*>(packet->client_data);
}

void ShowEdited(zds_hdlg dialog, const ListEditor& editor) {
  const bool any = editor.entries->count > 0;
  EnableTile(dialog, editor.remove, any);
  EnableTile(dialog, editor.removeAll, any);
  FillList(dialog, editor.list, *editor.entries);
  zds_mode_tile(dialog, editor.edit, MODE_SETFOCUS);
}

void OnAddEntry(zds_callback_packet* packet) {
  const ListEditor& editor = EditorOf(packet);
  wchar_t typed[kTypedChars + 1] = {};
  zds_get_tile(packet->dialog, editor.edit, typed, kTypedChars + 1);
  zds_set_tile(packet->dialog, editor.edit, L"");
  if (typed[0] == 0) return;
  if (editor.orientations) {
    // Orientations are kept as their value with two decimals; a text that is no finite number
    // stands for no orientation and is dropped.
    const double value = ReadDecimal(typed);
    if (!std::isfinite(value)) return;
    wchar_t number[kNumberTextChars];
    const ClassicNumbers classic;
    std::swprintf(number, kNumberTextChars, L"%3.2f", value);
    AddEntry(*editor.entries, number);
  } else {
    AddEntry(*editor.entries, typed);
  }
  ShowEdited(packet->dialog, editor);
}

void OnRemoveEntry(zds_callback_packet* packet) {
  const ListEditor& editor = EditorOf(packet);
  wchar_t selected[16] = {};
  zds_get_tile(packet->dialog, editor.list, selected, 16);
  wchar_t* end = nullptr;
  const long index = std::wcstol(selected, &end, 10);
  if (end == selected || *end != 0 || index < 0 || index >= editor.entries->count) return;
  RemoveEntry(*editor.entries, static_cast<int>(index));
  ShowEdited(packet->dialog, editor);
}

void OnRemoveAll(zds_callback_packet* packet) {
  const ListEditor& editor = EditorOf(packet);
  for (wchar_t* entry : editor.entries->entries) entry[0] = 0;
  editor.entries->count = 0;
  ShowEdited(packet->dialog, editor);
}

void SetEditorAction(zds_hdlg dialog, const wchar_t* key, CLIENTFUNC action,
                     const ListEditor& editor) {
  zds_action_tile(dialog, key, action);
  zds_client_data_tile(dialog, key, const_cast<ListEditor*>(&editor));
}

int RunListEditor(const ListEditor& editor) {
  zds_hdlg dialog = OpenTrainingDialog(editor.dialog, editor.failureName);
  if (dialog == nullptr) return 0;
  FillList(dialog, editor.list, *editor.entries);
  const bool any = editor.entries->count > 0;
  EnableTile(dialog, editor.remove, any);
  EnableTile(dialog, editor.removeAll, any);
  SetEditorAction(dialog, editor.add, OnAddEntry, editor);
  SetEditorAction(dialog, editor.edit, OnAddEntry, editor);
  SetEditorAction(dialog, editor.remove, OnRemoveEntry, editor);
  SetEditorAction(dialog, editor.removeAll, OnRemoveAll, editor);
  SetOkCancel(dialog);
  return RunDialog(dialog);
}

// ---- The training dialog ----

void ShowSwitches(zds_hdlg dialog) {
  EnableTile(dialog, L"buttonEditCharList", CharactersOn != 0);
  EnableTile(dialog, L"listSearchChars", CharactersOn != 0);
  EnableTile(dialog, L"buttonEditOrientList", OrientationsOn != 0);
  EnableTile(dialog, L"listSearchOrient", OrientationsOn != 0);
}

void OnSwitch(zds_callback_packet* packet) {
  const int on = packet->value != nullptr && std::wcscmp(packet->value, L"1") == 0 ? 1 : 0;
  if (std::wcscmp(packet->tile, L"toggleCharacters") == 0)
    CharactersOn = on;
  else
    OrientationsOn = on;
  ShowSwitches(packet->dialog);
}

void OnEditList(zds_callback_packet* packet) {
  const bool characters = std::wcscmp(packet->tile, L"buttonEditCharList") == 0;
  RunListEditor(characters ? kCharacterEditor : kOrientationEditor);
  if (characters)
    FillList(packet->dialog, L"listSearchChars", CharacterList);
  else
    FillList(packet->dialog, L"listSearchOrient", OrientationList);
}

}  // namespace

int TextTrainDialog(int dclId, int* accepted, int* orientationCount, std::int16_t** orientations,
                    int* characterCount, wchar_t*** characters) {
  if (accepted != nullptr) *accepted = 0;
  if (orientationCount != nullptr) *orientationCount = 0;
  if (orientations != nullptr) *orientations = nullptr;
  if (characterCount != nullptr) *characterCount = 0;
  if (characters != nullptr) *characters = nullptr;
  std::memset(OrientationArray, 0, sizeof OrientationArray);

  TrainingDclId = dclId;
  zds_hdlg dialog = OpenTrainingDialog(L"textTrain", L"textTrain");
  if (dialog == nullptr) return 0;
  SetTileSwitch(dialog, L"toggleCharacters", CharactersOn);
  SetTileSwitch(dialog, L"toggleOrient", OrientationsOn);
  FillList(dialog, L"listSearchChars", CharacterList);
  FillList(dialog, L"listSearchOrient", OrientationList);
  ShowSwitches(dialog);
  zds_action_tile(dialog, L"toggleCharacters", OnSwitch);
  zds_action_tile(dialog, L"toggleOrient", OnSwitch);
  zds_action_tile(dialog, L"buttonEditCharList", OnEditList);
  zds_action_tile(dialog, L"buttonEditOrientList", OnEditList);
  SetOkCancel(dialog);
  if (RunDialog(dialog) != 1) return 0;

  if (CharactersOn != 0 && CharacterList.count > 0) {
    if (characters != nullptr) *characters = CharacterList.entries;
    if (characterCount != nullptr) *characterCount = CharacterList.count;
  }
  if (OrientationsOn != 0 && OrientationList.count > 0) {
    int count = 0;
    while (count < OrientationList.count && OrientationList.entries[count][0] != 0) {
      OrientationArray[count] = OrientationDegrees(OrientationList.entries[count]);
      ++count;
    }
    if (orientations != nullptr) *orientations = OrientationArray;
    if (orientationCount != nullptr) *orientationCount = count;
  }
  if (accepted != nullptr) *accepted = 1;
  return 1;
}

int RunTextTrainDialog(int* accepted, int* orientationCount, std::int16_t** orientations,
                       int* characterCount, wchar_t*** characters) {
  return TextTrainDialog(DclFileId, accepted, orientationCount, orientations, characterCount,
                         characters);
}
