// The plug-in's own modal dialogs, headless: a dialog is a set of controls (texts, states, list
// items) by id and a canvas that records what the dialog draws. The person's actions are the
// script's "dialog" answers, one action each, noted in the transcript as they are taken:
//   click ID            a button pressed, a radio button chosen
//   type ID TEXT        the edit field (or a combo box's edit field) given the text
//   select ID N|TEXT    list entry N (from 1) or the entry of that text selected
//   rclick X Y          the right button released at the point (client pixels)
//   press X Y, release X Y, drag X1 Y1 X2 Y2, dblclick X Y   the left button
//   ok, cancel, help    the Enter key, Escape (also the close box), F1
//   show                notes every visible control with its text and state
//   canvas ID           notes the canvas inside the control's rectangle, a character a pixel
// No answer left cancels the dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/editor/message_box.h"

struct DialogRect {
  int left = 0;
  int top = 0;
  int right = 0;  // just outside
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

enum class ControlKind { kStatic, kFrame, kGroup, kEdit, kButton, kRadio, kDropList, kComboBox };

struct DialogControl {
  int id = 0;
  ControlKind kind = ControlKind::kStatic;
  std::wstring text;
  DialogRect rect;
  bool visible = true;
  bool enabled = true;
  bool checked = false;
  std::vector<std::wstring> items;  // lists and combo boxes
  int selection = -1;
  int textLimit = 0;  // edit fields: 0 for none
};

enum class DialogNotification { kClicked, kChanged, kSelectionChanged };
enum class MouseAction { kLeftDown, kLeftUp, kRightUp, kLeftDoubleClick };

// Colours are 0x00BBGGRR words.
inline constexpr std::uint32_t kFaceColour = 0x00F0F0F0;
inline constexpr std::uint32_t kDesktopColour = 0x00A56E3A;
inline constexpr std::uint32_t kEdgeShadowColour = 0x00808080;
inline constexpr std::uint32_t kEdgeLightColour = 0x00FFFFFE;

// Pixels of the dialog's client area as drawn; never drawn is kBlank.
class DialogCanvas {
 public:
  static constexpr std::uint32_t kBlank = 0xFF000000;
  DialogCanvas(int width, int height);
  void FillRect(const DialogRect& rect, std::uint32_t colour);
  // From (x1, y1) up to, not including, (x2, y2); horizontal, vertical or slanted.
  void Line(int x1, int y1, int x2, int y2, std::uint32_t colour);
  // A sunken edge: shadow above and left, light below and right; etched: shadow all round.
  void SunkenEdge(const DialogRect& rect);
  void EtchedEdge(const DialogRect& rect);
  std::uint32_t At(int x, int y) const;
  int width() const { return width_; }
  int height() const { return height_; }
  // The rectangle's pixels as text rows: '#' white, '.' black, '-' the face colour, '~' the
  // desktop colour, '/' edges, ' ' never drawn, then 'a', 'b' ... for other colours, explained
  // by a legend line "a=RRGGBB ...".
  std::wstring Text(const DialogRect& rect) const;

 private:
  void Set(int x, int y, std::uint32_t colour);
  int width_, height_;
  std::vector<std::uint32_t> pixels_;
};

class DialogWindow {
 public:
  DialogWindow(std::wstring title, int width, int height, std::vector<DialogControl> controls);
  virtual ~DialogWindow() = default;
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  // Initialises, paints, then takes the person's actions until the dialog ends; its result.
  int DoModal();

 protected:
  virtual bool OnInitDialog() { return true; }
  virtual void OnPaint() {}
  // Buttons, edit and list changes; IDOK and IDCANCEL end the dialog unless overridden.
  virtual void OnCommand(int id, DialogNotification code);
  // True when the dialog handled the action.
  virtual bool OnMouse(MouseAction, int, int) { return false; }
  virtual void OnHelp() {}
  void EndDialog(int result);

  const std::wstring& title() const { return title_; }
  void SetTitle(std::wstring title) { title_ = std::move(title); }
  // Null for an id the dialog does not have.
  DialogControl* Control(int id);
  // Setting an edit field's text tells the dialog of the change, as typing does.
  void SetText(int id, const std::wstring& text);
  std::wstring Text(int id);
  void Enable(int id, bool enabled);
  void Show(int id, bool visible);
  bool Checked(int id);
  void Check(int id, bool checked);
  // Lists: -1 for no such list or entry.
  int AddItem(int id, const std::wstring& text);
  int InsertItem(int id, int index, const std::wstring& text);
  void DeleteItem(int id, int index);
  void SelectItem(int id, int index);
  int Selection(int id);
  int ItemCount(int id);
  std::wstring ItemText(int id, int index);
  DialogRect ControlRect(int id);
  DialogCanvas& canvas() { return canvas_; }
  // Paints again once the current action is handled.
  void Invalidate() { invalid_ = true; }

 private:
  void Perform(const std::wstring& action);
  bool Point(const std::vector<std::wstring>& words, std::size_t at, int& x, int& y) const;
  std::wstring ShowControls() const;

  std::wstring title_;
  std::vector<DialogControl> controls_;
  DialogCanvas canvas_;
  bool ended_ = false;
  bool invalid_ = false;
  int result_ = IDCANCEL;
};
