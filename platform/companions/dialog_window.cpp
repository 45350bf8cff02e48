/*
 * Runs a dialog without a screen: controls are records in a list, drawing goes to a pixel array,
 * and the script's answers stand for the user's actions. DoModal initialises and paints, then
 * feeds one answer at a time to Perform, which changes the control's state and calls the handlers.
 * A handler closes the dialog through EndDialog, which sets a flag that the loop tests. The
 * transcript records each action and, on request, the controls or the canvas as text.
 */
#include "platform/companions/dialog_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"

// Negative sizes become 0 before the pixel count is computed; converted to an unsigned type they
// would ask for an enormous array. The pixels are sized from width_ and height_, so those two
// members must be declared before pixels_.
DialogCanvas::DialogCanvas(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(std::size_t(width_) * std::size_t(height_), kBlank) {}

void DialogCanvas::Set(int x, int y, std::uint32_t colour) {
  // Drawing outside the client area is clipped, as a device context clips it.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = colour;
}

std::uint32_t DialogCanvas::At(int x, int y) const {
  // Reads outside the canvas give the blank colour, so Text can walk a rectangle that reaches
  // beyond the edges.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kBlank;
  return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
}

void DialogCanvas::FillRect(const DialogRect& rect, std::uint32_t colour) {
  // Right and bottom are exclusive. Limiting the loops to the canvas keeps a huge rectangle from
  // costing time on pixels that Set would drop.
  for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, height_); ++y)
    for (int x = std::max(rect.left, 0); x < std::min(rect.right, width_); ++x) Set(x, y, colour);
}

// Steps along the line with an integer error term and leaves out the end point, as a device
// context does. From (0,0) to (3,1) it sets (0,0), (1,0) and (2,1); equal points draw nothing.
void DialogCanvas::Line(int x1, int y1, int x2, int y2, std::uint32_t colour) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  while (x1 != x2 || y1 != y2) {
    Set(x1, y1, colour);
    // Both tests must use the error from before this step, so it is doubled once and kept; the
    // first branch already changes it.
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y1 += sy;
    }
  }
}

// Because Line omits its end point, ending at right or bottom paints up to the last pixel inside
// the rectangle. The order decides the shared corners: the bottom line covers the lower left pixel
// with the light colour, and the right line starts one lower, so the upper right stays shadow.
void DialogCanvas::SunkenEdge(const DialogRect& rect) {
  Line(rect.left, rect.top, rect.right, rect.top, kEdgeShadowColour);
  Line(rect.left, rect.top, rect.left, rect.bottom, kEdgeShadowColour);
  Line(rect.left, rect.bottom - 1, rect.right, rect.bottom - 1, kEdgeLightColour);
  Line(rect.right - 1, rect.top + 1, rect.right - 1, rect.bottom, kEdgeLightColour);
}

void DialogCanvas::EtchedEdge(const DialogRect& rect) {
  Line(rect.left, rect.top, rect.right, rect.top, kEdgeShadowColour);
  Line(rect.left, rect.top, rect.left, rect.bottom, kEdgeShadowColour);
  Line(rect.left, rect.bottom - 1, rect.right, rect.bottom - 1, kEdgeShadowColour);
  Line(rect.right - 1, rect.top, rect.right - 1, rect.bottom, kEdgeShadowColour);
}

// Draws one character per pixel and one text line per row. Colours without a fixed sign get
// letters in the order they are met, from the top left; the legend after the rows lists them by
// colour value, since the map is sorted by it.
std::wstring DialogCanvas::Text(const DialogRect& rect) const {
  std::map<std::uint32_t, wchar_t> others;
  std::wstring rows;
  for (int y = rect.top; y < rect.bottom; ++y) {
    rows += L"\n  ";
    for (int x = rect.left; x < rect.right; ++x) {
      const std::uint32_t colour = At(x, y);
      wchar_t shown = L'?';
      switch (colour) {
        case 0x00FFFFFF: shown = L'#'; break;
        case 0x00000000: shown = L'.'; break;
        case kFaceColour: shown = L'-'; break;
        case kDesktopColour: shown = L'~'; break;
        case kEdgeShadowColour: case kEdgeLightColour: shown = L'/'; break;
        case kBlank: shown = L' '; break;
        default: {
          auto found = others.find(colour);
          // The letter comes from the number of colours met so far: the first is "a", the 26th
          // "z", and later ones share "z", which the legend then shows with several values.
          if (found == others.end())
            found = others.emplace(colour, wchar_t(L'a' + std::min<std::size_t>(others.size(), 25))).first;
          shown = found->second;
        }
      }
      rows += shown;
    }
  }
  std::wstring legend;
  for (const auto& [colour, letter] : others) {
    wchar_t rgb[16];
    // Red is the lowest byte of the colour, so the bytes are printed from low to high: 0x000080FF
    // becomes FF8000.
    std::swprintf(rgb, 16, L"%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    legend += std::wstring(legend.empty() ? L"\n  " : L" ") + letter + L"=" + rgb;
  }
  return rows + legend;
}

DialogWindow::DialogWindow(std::wstring title, int width, int height, std::vector<DialogControl> controls)
    : title_(std::move(title)), controls_(std::move(controls)), canvas_(width, height) {}

int DialogWindow::DoModal() {
  // Both fields are reset before the initialisation, so the same window can run again, and a
  // handler may end the dialog during OnInitDialog; the loop is then not entered.
  ended_ = false;
  result_ = IDCANCEL;
  // A failed initialisation answers -1 before anything is noted or painted, and no script answer
  // is used up.
  if (!OnInitDialog()) return -1;
  jovhost::TranscriptNote(L"[dialog " + title_ + L"]");
  OnPaint();
  while (!ended_) {
    const std::optional<std::wstring> action = jovhost::TakeAnswer("dialog");
    if (!action) {
      // Nobody answers any more: the dialog is closed as its close box closes it.
      jovhost::TranscriptNote(L"[" + title_ + L"] (no answer) cancel");
      OnCommand(IDCANCEL, DialogNotification::kClicked);
      // A handler may ignore the cancel, so the dialog is closed here regardless; with no answers
      // left nothing else could end it.
      if (!ended_) EndDialog(IDCANCEL);
      break;
    }
    Perform(*action);
    if (invalid_ && !ended_) {
      // Cleared before painting, so an invalidation made during OnPaint is kept and causes another
      // paint after the next action.
      invalid_ = false;
      OnPaint();
    }
  }
  return result_;
}

void DialogWindow::OnCommand(int id, DialogNotification code) {
  // Changes of text or selection are ignored here; only a click on OK or Cancel closes the dialog.
  if (code != DialogNotification::kClicked) return;
  if (id == IDOK || id == IDCANCEL) EndDialog(id);
}

// Sets the flag and the result but does not leave the handler: code after the call still runs, and
// DoModal stops once Perform has returned. A later call replaces the result.
void DialogWindow::EndDialog(int result) {
  ended_ = true;
  result_ = result;
}

namespace {

std::vector<std::wstring> Split(const std::wstring& text) {
  std::wistringstream stream(text);
  std::vector<std::wstring> words;
  for (std::wstring word; stream >> word;) words.push_back(word);
  return words;
}

bool Number(const std::wstring& word, int& value) {
  // Seven characters fit an int in any case. A lone "-" passes this test but makes stoi throw,
  // which the catch turns into false.
  if (word.empty() || word.size() > 7 || word.find_first_not_of(L"-0123456789") != std::wstring::npos)
    return false;
  try {
    value = std::stoi(word);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// The text after the first `count` words of the action.
std::wstring Rest(const std::wstring& action, int count) {
  // Works on the original text instead of the split words, so the blanks inside it survive: with a
  // count of 2, "type 1023 My  Layer" gives "My  Layer" with both spaces.
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    at = action.find_first_not_of(L" \t", at);
    at = at == std::wstring::npos ? action.size() : action.find_first_of(L" \t", at);
    // The text ended within a skipped word, so nothing follows it.
    if (at == std::wstring::npos) return {};
  }
  at = action.find_first_not_of(L" \t", at);
  return at == std::wstring::npos ? std::wstring() : action.substr(at);
}

const wchar_t* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::kStatic: return L"static";
    case ControlKind::kFrame: return L"frame";
    case ControlKind::kGroup: return L"group";
    case ControlKind::kEdit: return L"edit";
    case ControlKind::kButton: return L"button";
    case ControlKind::kRadio: return L"radio";
    case ControlKind::kDropList: return L"list";
    case ControlKind::kComboBox: return L"combo";
  }
  return L"";
}

}  // namespace

bool DialogWindow::Point(const std::vector<std::wstring>& words, std::size_t at, int& x, int& y) const {
  // Needs two numbers starting at the given word. The words count is tested first, so a short
  // action fails without reading past the list.
  return words.size() > at + 1 && Number(words[at], x) && Number(words[at + 1], y);
}

void DialogWindow::Perform(const std::wstring& action) {
  const std::vector<std::wstring> words = Split(action);
  // Noted before the action takes effect, so whatever the handlers write to the transcript follows
  // it. The verb is compared as written; capitals are not accepted.
  jovhost::TranscriptNote(L"[" + title_ + L"] " + action);
  const std::wstring verb = words.empty() ? L"" : words[0];
  int id = 0, x = 0, y = 0, x2 = 0, y2 = 0;
  const bool hasId = words.size() > 1 && Number(words[1], id);
  DialogControl* control = hasId ? Control(id) : nullptr;
  // A person can only reach controls that are shown and enabled.
  const bool reachable = control && control->visible && control->enabled;
  std::wstring refusal;
  if (verb == L"ok") {
    // "ok" and "cancel" go straight to the handler with no look at a control, so they work even
    // when the button is disabled or absent.
    OnCommand(IDOK, DialogNotification::kClicked);
  } else if (verb == L"cancel") {
    OnCommand(IDCANCEL, DialogNotification::kClicked);
  } else if (verb == L"help") {
    OnHelp();
  } else if (verb == L"show") {
    jovhost::TranscriptNote(ShowControls());
  } else if (verb == L"canvas" && control) {
    // Requires only that the control exists; a hidden or disabled one can be inspected as well.
    jovhost::TranscriptNote(L"canvas of " + std::to_wstring(id) + L":" + canvas_.Text(control->rect));
  } else if (verb == L"click" && reachable &&
             (control->kind == ControlKind::kButton || control->kind == ControlKind::kRadio)) {
    if (control->kind == ControlKind::kRadio) {
      // The radio buttons of the dialog act as one group: a click clears them all, hidden ones
      // included, and then checks the one clicked. The state is set before the handler runs, so
      // the handler sees the new choice.
      for (DialogControl& other : controls_)
        if (other.kind == ControlKind::kRadio) other.checked = false;
      control->checked = true;
    }
    OnCommand(id, DialogNotification::kClicked);
  } else if (verb == L"type" && reachable &&
             (control->kind == ControlKind::kEdit || control->kind == ControlKind::kComboBox)) {
    std::wstring text = Rest(action, 2);
    // A limit of 0 or less means none. The typed text replaces the whole old text, and what
    // exceeds the limit is cut off before the handler is told.
    if (control->textLimit > 0 && int(text.size()) > control->textLimit) text.resize(std::size_t(control->textLimit));
    control->text = text;
    OnCommand(id, DialogNotification::kChanged);
  } else if (verb == L"select" && reachable && words.size() > 2 &&
             (control->kind == ControlKind::kDropList || control->kind == ControlKind::kComboBox)) {
    int index = -1;
    // A number within the list is a position counted from 1, and takes precedence over an entry
    // with that text. Outside the list it is looked up as text: with five entries, "select 1041
    // 256" finds the entry "256".
    if (int number = 0; Number(words[2], number) && number >= 1 && number <= int(control->items.size())) {
      index = number - 1;
    } else {
      const std::wstring text = Rest(action, 2);
      const auto found = std::find(control->items.begin(), control->items.end(), text);
      if (found != control->items.end()) index = int(found - control->items.begin());
    }
    if (index < 0) {
      refusal = L"no such entry";
    } else {
      control->selection = index;
      // A combo box also shows the chosen entry as its text, which must be in place before the
      // handler reads it.
      if (control->kind == ControlKind::kComboBox) control->text = control->items[std::size_t(index)];
      OnCommand(id, DialogNotification::kSelectionChanged);
    }
  } else if (verb == L"rclick" && Point(words, 1, x, y)) {
    OnMouse(MouseAction::kRightUp, x, y);
  } else if (verb == L"press" && Point(words, 1, x, y)) {
    OnMouse(MouseAction::kLeftDown, x, y);
  } else if (verb == L"release" && Point(words, 1, x, y)) {
    OnMouse(MouseAction::kLeftUp, x, y);
  } else if (verb == L"dblclick" && Point(words, 1, x, y)) {
    OnMouse(MouseAction::kLeftDoubleClick, x, y);
  } else if (verb == L"drag" && Point(words, 1, x, y) && Point(words, 3, x2, y2)) {
    // A drag is just a press at the first point and a release at the second; no moves are reported
    // in between.
    OnMouse(MouseAction::kLeftDown, x, y);
    OnMouse(MouseAction::kLeftUp, x2, y2);
  } else if (hasId && !reachable && verb != L"canvas") {
    // Separates a control that exists but cannot be reached from an id that matches none. A
    // reachable control of the wrong kind for the verb ends in the message below.
    refusal = control ? L"the control is hidden or disabled" : L"no such control";
  } else {
    refusal = L"not an action of this dialog";
  }
  if (!refusal.empty()) jovhost::TranscriptNote(L"  (" + refusal + L": nothing happens)");
}

std::wstring DialogWindow::ShowControls() const {
  std::wstring shown = L"[" + title_ + L"]";
  for (const DialogControl& control : controls_) {
    if (!control.visible) continue;
    shown += L"\n  " + std::to_wstring(control.id) + L" " + KindName(control.kind);
    if (!control.enabled) shown += L" (disabled)";
    if (control.checked) shown += L" (checked)";
    if (!control.text.empty()) shown += L" \"" + control.text + L"\"";
    // Lists the entries in brackets and puts a star before the selected one: entries A and B with
    // B selected show as [A | *B].
    for (std::size_t i = 0; i < control.items.size(); ++i)
      shown += std::wstring(i == 0 ? L" [" : L" | ") + (int(i) == control.selection ? L"*" : L"") + control.items[i] +
               (i + 1 == control.items.size() ? L"]" : L"");
  }
  return shown;
}

// The first control with the id wins, so a repeated id hides the later ones. The pointer leads
// into controls_ and becomes invalid if that list is resized.
DialogControl* DialogWindow::Control(int id) {
  for (DialogControl& control : controls_)
    if (control.id == id) return &control;
  return nullptr;
}

void DialogWindow::SetText(int id, const std::wstring& text) {
  DialogControl* control = Control(id);
  if (!control) return;
  control->text = text;
  // An edit field reports a change made by code as it does one made by typing. A handler that sets
  // the same field again would therefore call itself and needs a condition that stops it.
  if (control->kind == ControlKind::kEdit) OnCommand(id, DialogNotification::kChanged);
}

std::wstring DialogWindow::Text(int id) {
  const DialogControl* control = Control(id);
  return control ? control->text : std::wstring();
}

void DialogWindow::Enable(int id, bool enabled) {
  if (DialogControl* control = Control(id)) control->enabled = enabled;
}

void DialogWindow::Show(int id, bool visible) {
  if (DialogControl* control = Control(id)) control->visible = visible;
}

bool DialogWindow::Checked(int id) {
  const DialogControl* control = Control(id);
  return control && control->checked;
}

// Changes this control alone and calls no handler; unlike a click, it does not clear the other
// radio buttons.
void DialogWindow::Check(int id, bool checked) {
  if (DialogControl* control = Control(id)) control->checked = checked;
}

// Returns the new entry's position counted from 0, while the script's "select" counts from 1.
int DialogWindow::AddItem(int id, const std::wstring& text) {
  DialogControl* control = Control(id);
  if (!control) return -1;
  control->items.push_back(text);
  return int(control->items.size()) - 1;
}

int DialogWindow::InsertItem(int id, int index, const std::wstring& text) {
  DialogControl* control = Control(id);
  if (!control || index < 0) return -1;
  index = std::min(index, int(control->items.size()));
  control->items.insert(control->items.begin() + index, text);
  // Keeps the same entry selected as it moves down: with selection 2, inserting at 1 makes it 3.
  // No selection (-1) is below every index accepted here and stays.
  if (control->selection >= index) ++control->selection;
  return index;
}

void DialogWindow::DeleteItem(int id, int index) {
  DialogControl* control = Control(id);
  if (!control || index < 0 || index >= int(control->items.size())) return;
  control->items.erase(control->items.begin() + index);
  // Deleting the selected entry leaves none selected; deleting one before it moves the selection
  // up, from 3 to 2. The text of a combo box is left alone.
  if (control->selection == index) control->selection = -1;
  else if (control->selection > index) --control->selection;
}

// An index outside the list clears the selection, but a combo box then keeps its text. No handler
// is called, unlike a selection made by the script.
void DialogWindow::SelectItem(int id, int index) {
  DialogControl* control = Control(id);
  if (!control) return;
  control->selection = index >= 0 && index < int(control->items.size()) ? index : -1;
  if (control->kind == ControlKind::kComboBox && control->selection >= 0)
    control->text = control->items[std::size_t(index)];
}

int DialogWindow::Selection(int id) {
  const DialogControl* control = Control(id);
  // -1 stands both for no selection and for an id that matches no control.
  return control ? control->selection : -1;
}

int DialogWindow::ItemCount(int id) {
  const DialogControl* control = Control(id);
  // An empty list gives 0 and a missing control -1, so the two can be told apart.
  return control ? int(control->items.size()) : -1;
}

std::wstring DialogWindow::ItemText(int id, int index) {
  const DialogControl* control = Control(id);
  if (!control || index < 0 || index >= int(control->items.size())) return {};
  return control->items[std::size_t(index)];
}

DialogRect DialogWindow::ControlRect(int id) {
  const DialogControl* control = Control(id);
  return control ? control->rect : DialogRect{};
}
