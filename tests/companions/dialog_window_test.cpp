// The headless dialog: the script's actions reach the dialog's handlers as a person's would, a
// hidden or disabled control cannot be reached, a dialog nobody answers is cancelled, and the
// canvas shows what was drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/companions/dialog_window.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"
#include "tests/companions/transcript_fixture.h"

namespace companions_dialog_window_test {

namespace {

DialogControl MakeControl(int id, ControlKind kind, DialogRect rect = {}) {
  DialogControl control;
  control.id = id;
  control.kind = kind;
  control.rect = rect;
  return control;
}

// Notes every handler call; its edit field keeps digits only, as filters do by setting the text.
class NotingDialog : public DialogWindow {
 public:
  NotingDialog()
      : DialogWindow(L"Noting", 20, 10,
                     {MakeControl(10, ControlKind::kEdit), MakeControl(11, ControlKind::kButton),
                      MakeControl(12, ControlKind::kComboBox), MakeControl(13, ControlKind::kRadio),
                      MakeControl(14, ControlKind::kRadio), MakeControl(15, ControlKind::kFrame, {2, 2, 8, 5})}) {}
  std::vector<std::string> calls;

 protected:
  bool OnInitDialog() override {
    AddItem(12, L"first");
    AddItem(12, L"second");
    Enable(11, false);
    return true;
  }
  void OnPaint() override {
    calls.push_back("paint");
    canvas().FillRect({2, 2, 5, 4}, 0x00FFFFFF);
    canvas().Line(5, 2, 8, 2, 0x000000FF);
  }
  void OnCommand(int id, DialogNotification code) override {
    calls.push_back("command " + std::to_string(id) + " " + std::to_string(int(code)));
    if (id == 10 && code == DialogNotification::kChanged) {
      const std::wstring text = Text(10);
      if (!text.empty() && text.back() == L'x') SetText(10, text.substr(0, text.size() - 1));
    }
    if (id == 13) Enable(11, true);
    DialogWindow::OnCommand(id, code);
  }
  bool OnMouse(MouseAction action, int x, int y) override {
    calls.push_back("mouse " + std::to_string(int(action)) + " " + std::to_string(x) + "," + std::to_string(y));
    return true;
  }
};

class DialogWindowTest : public TranscriptTest {
 protected:
  static void Answer(std::initializer_list<const wchar_t*> actions) {
    for (const wchar_t* action : actions) jovhost::QueueAnswer("dialog", action);
  }
};

TEST_F(DialogWindowTest, ActionsReachTheHandlersAsAPersonsWould) {
  NotingDialog dialog;
  Answer({L"type 10 12x", L"click 11", L"click 13", L"click 11", L"select 12 second", L"drag 1 2 3 4",
          L"rclick 5 6", L"ok"});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  const std::vector<std::string> expected = {
      "paint", "command 10 1", "command 10 1",  // the filter's own change is told too
      "command 13 0", "command 11 0", "command 12 2", "mouse 0 1,2", "mouse 1 3,4", "mouse 2 5,6",
      "command 1 0"};
  EXPECT_EQ(dialog.calls, expected);
  EXPECT_NE(sink_.text.find("[Noting] click 11\n  (the control is hidden or disabled: nothing happens)"),
            std::string::npos)
      << sink_.text;
}

TEST_F(DialogWindowTest, ADialogNobodyAnswersIsCancelled) {
  NotingDialog dialog;
  Answer({L"select 12 third", L"frobnicate"});
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_NE(sink_.text.find("(no such entry: nothing happens)"), std::string::npos) << sink_.text;
  EXPECT_NE(sink_.text.find("(not an action of this dialog: nothing happens)"), std::string::npos);
  EXPECT_NE(sink_.text.find("[Noting] (no answer) cancel"), std::string::npos);
}

TEST_F(DialogWindowTest, TheCanvasAndControlsAreShownAsText) {
  NotingDialog dialog;
  Answer({L"canvas 15", L"show", L"cancel"});
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_NE(sink_.text.find("canvas of 15:\n  ###aaa\n  ###   \n        \n  a=FF0000"), std::string::npos)
      << sink_.text;
  EXPECT_NE(sink_.text.find("11 button (disabled)"), std::string::npos) << sink_.text;
  EXPECT_NE(sink_.text.find("12 combo [first | second]"), std::string::npos) << sink_.text;
}

TEST(DialogCanvas, DrawingOutsideIsClippedAndLinesEndBeforeTheirEnd) {
  DialogCanvas canvas(4, 3);
  canvas.FillRect({-5, -5, 2, 9}, 0);
  canvas.Line(0, 0, 4, 0, 0x00FFFFFF);
  canvas.Line(3, 0, 3, 3, 0x0000FF00);
  EXPECT_EQ(canvas.Text({0, 0, 4, 3}), L"\n  ###a\n  .. a\n  .. a\n  a=00FF00");
  EXPECT_EQ(canvas.At(9, 9), DialogCanvas::kBlank);
}

}  // namespace

}  // namespace companions_dialog_window_test
