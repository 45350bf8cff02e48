// The command table against the host's command stack and editor: registration with its flags,
// a refused registration taken back, the group's removal, unavailable commands, the transparent
// guard, the document-activation lock and the end of commands seen by the save watch.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "frame/command_prologue.h"
#include "frame/command_table.h"
#include "frame/document_activation.h"
#include "frame/life_cycle.h"
#include "frame/prompt_tables.h"
#include "frame/save_watch.h"
#include "platform/host/editor/lisp.h"
#include "platform/host/editor/lisp_call.h"
#include "platform/host/editor/script_session.h"
#include "platform/host/runtime/command_stack.h"
#include "platform/host/runtime/doc_manager.h"
#include "platform/host/runtime/editor_reactor.h"
#include "tests/frame/frame_fixtures.h"

namespace frame_command_table_test {

namespace {

// Asks the host, not the command table, which commands the JOV_ group holds, and indexes them by
// global name. The map is a snapshot that only borrows the command objects, so the tests call this
// again after each change to the group.
std::map<std::wstring, const ZcEdCommand*> Registered() {
  std::map<std::wstring, const ZcEdCommand*> commands;
  for (const ZcEdCommand* command : zcedRegCmds()->commands(L"JOV_")) {
    commands[command->globalName()] = command;
  }
  return commands;
}

// The command table, the running flags and the activation lock are globals shared by all tests, so
// this fixture clears the group, the flags and the lock before each test. It does not restore the
// rows of the table; a test that changes a row has to put it back.
class CommandTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    // A group left by an earlier test has to go first, since a second registration of the group is
    // refused.
    RemoveCommandGroup();
    ModalCommandRunning = TransparentCommandRunning = NestedCommandRefused = 0;
    // Activation is switched on before the nesting is reset, so that the first lock a test takes
    // finds it on and counts as the one that switched it off.
    zcDocManagerPtr()->enableDocumentActivation();
    ResetActivationNesting();
  }
  void TearDown() override {
    RemoveCommandGroup();
    zcDocManagerPtr()->enableDocumentActivation();
  }
};

TEST_F(CommandTableTest, AllCommandsRegisteredInTheGroupWithTheirFlags) {
  ASSERT_EQ(RegisterCommands(CommandTable, kCommandCount), 1);
  EXPECT_EQ(CommandsRegistered, 1);
  const auto commands = Registered();
  ASSERT_EQ(commands.size(), 95u);
  const std::set<std::wstring> transparent = {L"RNONE", L"REND", L"RINT", L"RNEA", L"REDGE", L"RMID",
                                              L"RPER", L"RCEN", L"RPERA", L"RTAN", L"RMIDA"};
  const std::set<std::wstring> pickSet = {L"JRASTER", L"JRAHEAD", L"JVSKEW", L"JCONCEN", L"JCALIKE"};
  for (const auto& [name, command] : commands) {
    // The two sets are the exceptions: 1 for the transparent commands, 2 for those that use the
    // pick set, and 0 for the remaining names.
    const int expected = transparent.count(name) ? 1 : pickSet.count(name) ? 2 : 0;
    EXPECT_EQ(command->commandFlags(), expected) << jovhost::WideToUtf8(name);
    EXPECT_EQ(command->functionCode(), -1);
  }
  EXPECT_STREQ(commands.at(L"JMOVE")->localName(), L"JMOVE") << "the prefix is not registered";
  EXPECT_STREQ(commands.at(L"TESTPLOT")->localName(), L"STPLOT") << "no prefix to drop";
  // The refused second call leaves the first registration whole: the count below is still 95, with
  // nothing added twice or removed.
  EXPECT_EQ(RegisterCommands(CommandTable, kCommandCount), 0) << "a second group is refused";
  EXPECT_EQ(Registered().size(), 95u);
}

// Each folder gives its rows their functions from a constant of its own; a program that lost one
// of those constants at link time would have rows that only report it.
TEST_F(CommandTableTest, EveryRowHasTheFunctionItsFolderRegistered) {
  FillCommandTable();
  for (const CommandTableRow& row : CommandTable) {
    EXPECT_NE(row.function, nullptr) << jovhost::WideToUtf8(row.globalName);
    // A row without a function of its own holds PrintCommandNotRegistered and not a null pointer,
    // so the null check alone would not notice it.
    EXPECT_NE(row.function, PrintCommandNotRegistered)
        << jovhost::WideToUtf8(row.globalName) << " was not registered";
  }
  const CommandFunction move = CommandTable[9].function;
  // Rows are also reached by fixed index in these tests (9, 15, 44 and 56), so moving a row in the
  // table means changing those numbers.
  EXPECT_STREQ(CommandTable[9].globalName, L"JMOVE") << "the rows keep their order";
  // One unknown name makes the call answer false, and JMOVE's row keeps the function it had.
  EXPECT_FALSE(RegisterCommandFunctions({{L"JNOSUCH", move}})) << "a name without a row";
  EXPECT_EQ(CommandTable[9].function, move);
}

TEST_F(CommandTableTest, RefusedRegistrationIsTakenBackAndCanBeRetried) {
  // JMOVE is row 9 and not the first, so the refusal strikes in the middle of a registration. It
  // applies to one add only, which is why the second attempt below succeeds.
  zcedRegCmds()->refuseNextAdd(L"JMOVE");
  EXPECT_EQ(RegisterCommands(CommandTable, kCommandCount), 0);
  EXPECT_EQ(CommandsRegistered, 0);
  EXPECT_TRUE(Registered().empty()) << "the rows added before the refusal are gone";
  EXPECT_EQ(RegisterCommands(CommandTable, kCommandCount), 1);
  EXPECT_EQ(Registered().size(), 95u);
}

TEST_F(CommandTableTest, RemovingTheGroup) {
  ASSERT_EQ(RegisterCommands(CommandTable, kCommandCount), 1);
  RemoveCommandGroup();
  EXPECT_EQ(CommandsRegistered, 0);
  EXPECT_TRUE(Registered().empty());
  // The lookup by name is checked besides the group listing, because it is another way for the
  // host to find a command.
  EXPECT_EQ(zcedRegCmds()->lookupCmd(L"JMOVE"), nullptr);
}

TEST_F(CommandTableTest, UnavailableCommandPrintsItsMessageAndRunsNoPrologue) {
  // Making the command unavailable replaces the function in the global table, so the real one is
  // kept here to be put back at the end.
  const CommandFunction kept = CommandTable[9].function;
  // The row is found by its local text with the prefix, C:JMOVE. The bare JMOVE on the next line
  // matches no row and answers 0.
  ASSERT_EQ(SetCommandState(L"C:JMOVE", 2), 1);
  EXPECT_EQ(SetCommandState(L"JMOVE", 2), 0) << "the local text is compared whole";
  ASSERT_EQ(RegisterCommands(CommandTable, kCommandCount), 1);
  EXPECT_EQ(CommandTable[9].function, &PrintCommandUnavailable);
  {
    TranscriptCapture capture;
    jovhost::RunCommand(L"JMOVE", false);
    // The comparison is exact: the message is the whole output, so nothing of the real command
    // ran.
    EXPECT_EQ(capture.take(), jovhost::WideToUtf8(PromptText(853)));
  }
  // With no prologue run, no flag is set and no lock taken, so nothing has to be undone when the
  // command ends.
  EXPECT_EQ(ModalCommandRunning, 0);
  EXPECT_TRUE(zcDocManagerPtr()->isDocumentActivationEnabled());
  // Without this line and the next, JMOVE would stay unavailable for the tests that run later in
  // the same process.
  CommandTable[9].function = kept;
  SetAllCommandStates(1);
}

TEST_F(CommandTableTest, NestedGuardedCommandIsRefused) {
  ASSERT_EQ(RegisterCommands(CommandTable, kCommandCount), 1);
  InstallSaveWatch();
  // Calling the guard directly stands for an outer command. It answers 1 when the command may run,
  // and it takes the activation lock.
  ASSERT_EQ(TransparentCommandGuard(), 1);  // a raster snap command is running
  EXPECT_FALSE(zcDocManagerPtr()->isDocumentActivationEnabled());
  {
    TranscriptCapture capture;
    jovhost::RunCommand(L"RNEA", false);
    EXPECT_EQ(capture.take(), "  " + jovhost::WideToUtf8(PromptText(1031)) + "\n>>")
        << "refused: its handler does not run";
  }
  // The host reports the end of the refused RNEA too. That end uses up the refusal mark, which is
  // back at 0 below, and does not run the epilogue for the outer command, whose flag and lock stay
  // in place.
  EXPECT_EQ(TransparentCommandRunning, 1) << "the refused command's end leaves the outer one";
  EXPECT_EQ(NestedCommandRefused, 0);
  EXPECT_FALSE(zcDocManagerPtr()->isDocumentActivationEnabled());
  CommandEpilogue();  // the outer command ends
  EXPECT_EQ(TransparentCommandRunning, 0);
  EXPECT_TRUE(zcDocManagerPtr()->isDocumentActivationEnabled());
  // The nesting is back at 0, so the refused command took no lock of its own that would be left
  // over.
  EXPECT_EQ(DocumentActivationNesting, 0);
}

TEST_F(CommandTableTest, ModalCommandClearsTheGuardAndTakesTheLockAfresh) {
  // The guard is left standing without an epilogue, as if a transparent command had never reported
  // its end.
  ASSERT_EQ(TransparentCommandGuard(), 1);
  CommandPrologue();
  EXPECT_EQ(TransparentCommandRunning, 0);
  EXPECT_EQ(ModalCommandRunning, 1);
  EXPECT_EQ(IsCommandRunning(), 1);
  EXPECT_EQ(DocumentActivationState, 1);
  // The nesting is 1 and not 2: the prologue drops the lock left by the guard before taking its
  // own. A count of 2 would keep activation off after the single epilogue below.
  EXPECT_EQ(DocumentActivationNesting, 1);
  CommandEpilogue();
  EXPECT_EQ(IsCommandRunning(), 0);
  EXPECT_TRUE(zcDocManagerPtr()->isDocumentActivationEnabled());
}

TEST_F(CommandTableTest, HostCommandsTypedInsideACommandDoNotEndIt) {
  InstallSaveWatch();
  ZcEditor* editor = zcedEditor();
  // The start is reported before the prologue runs, so the save watch already knows that JMOVE is
  // the command in progress.
  editor->notifyCommandWillStart(L"JMOVE");
  CommandPrologue();
  editor->notifyCommandWillStart(L"REGENALL");
  // The end of REGENALL belongs to the inner command and must leave JMOVE's flag and lock alone.
  // Only the matching end of JMOVE releases them.
  editor->notifyCommandEnded(L"REGENALL");
  EXPECT_EQ(IsCommandRunning(), 1);
  EXPECT_FALSE(zcDocManagerPtr()->isDocumentActivationEnabled());
  editor->notifyCommandEnded(L"JMOVE");
  EXPECT_EQ(IsCommandRunning(), 0);
  EXPECT_TRUE(zcDocManagerPtr()->isDocumentActivationEnabled());

  // A command of the plug-in run by the host ends through the save watch too.
  ASSERT_EQ(RegisterCommands(CommandTable, kCommandCount), 1);
  TranscriptCapture capture;
  jovhost::RunCommand(L"JINFO", false);
  EXPECT_EQ(IsCommandRunning(), 0);
  EXPECT_TRUE(zcDocManagerPtr()->isDocumentActivationEnabled());
}

// Through the invoke-function message a command function runs outside any host command: no end
// notification follows, so it ends when it returns and leaves no lock behind.
TEST_F(CommandTableTest, CommandCalledOutsideAHostCommandEndsItself) {
  TranscriptCapture capture;
  for (int row : {15, 44, 56}) {  // JINFO (modal), RNONE (transparent), JVSCAN (guarded)
    // The row's function is called directly, so the host sends neither a start nor an end. Each of
    // the three kinds has to clear its own flag and lock before it returns.
    CommandTable[row].function();
    EXPECT_EQ(IsCommandRunning(), 0) << row;
    EXPECT_EQ(TransparentCommandRunning, 0) << row;
    EXPECT_TRUE(zcDocManagerPtr()->isDocumentActivationEnabled()) << row;
  }
  InstallSaveWatch();
  zcedEditor()->notifyCommandWillStart(L"JINFO");
  // The same function behaves differently once the host has reported a start: it leaves the
  // command marked as running, and the notification below ends it. Ending it in both places would
  // release the lock too early.
  CommandTable[15].function();
  EXPECT_EQ(IsCommandRunning(), 1) << "inside a host command its end notification ends it";
  zcedEditor()->notifyCommandEnded(L"JINFO");
  EXPECT_EQ(IsCommandRunning(), 0);
}

TEST(DocumentActivation, LockTakenWhileActivationWasOff) {
  ZcApDocManager* manager = zcDocManagerPtr();
  manager->enableDocumentActivation();
  ResetActivationNesting();
  manager->disableDocumentActivation();  // somebody else switched it off
  ASSERT_EQ(LockDocumentActivation(), 1);
  // State 2 records that activation was already off when the first lock was taken; state 1 means
  // that the lock switched it off itself. The last unlock uses this to decide whether to switch it
  // on again.
  EXPECT_EQ(DocumentActivationState, 2);
  ASSERT_EQ(LockDocumentActivation(), 1);
  EXPECT_EQ(DocumentActivationNesting, 2);
  UnlockDocumentActivation();
  UnlockDocumentActivation();
  EXPECT_FALSE(manager->isDocumentActivationEnabled()) << "not ours to switch on";
  EXPECT_EQ(DocumentActivationState, 0);
  // The lock leaves activation off, so the test switches it on again itself for the tests that
  // follow.
  manager->enableDocumentActivation();
}

TEST(DocumentActivation, ActivationSwitchedOnMeanwhile) {
  ZcApDocManager* manager = zcDocManagerPtr();
  manager->enableDocumentActivation();
  ResetActivationNesting();
  LockDocumentActivation();
  LockDocumentActivation();
  manager->enableDocumentActivation();
  // One unlock is enough here although two locks were taken: finding activation already on, it
  // drops the whole nesting, 2 to 0, and not just one level.
  UnlockDocumentActivation();
  EXPECT_EQ(DocumentActivationState, 0);
  EXPECT_EQ(DocumentActivationNesting, 0);
  EXPECT_TRUE(manager->isDocumentActivationEnabled());
}

// The host hands the function code of a LISP call over; the row of that index runs.
int invokeAnswer = 0;
// The host calls this as the LISP function. It must return RTNORM to the host, so the answer under
// test is kept in invokeAnswer, where the test can read it after the call.
int CallInvokeFunction() {
  invokeAnswer = InvokeFunction();
  return RTNORM;
}

TEST(InvokeFunction, RunsTheRowOfTheFunctionCode) {
  InstallShippedPrompts();
  EXPECT_EQ(InvokeFunction(), -5001) << "outside a function call";
  // The table has 95 rows, so 94 is the last valid index, 95 is one past the end and -1 lies
  // before the start. The last two must print nothing and answer -5001.
  for (int code : {94, 95, -1}) {
    const std::wstring name = L"invoke" + std::to_wstring(code);
    // Two steps are needed: the first ties the LISP name to the code, the second ties the code to
    // the C++ function that the host calls.
    ASSERT_EQ(zcedDefun(name.c_str(), code), RTNORM);
    ASSERT_EQ(zcedRegFunc(CallInvokeFunction, code), RTNORM);
    TranscriptCapture capture;
    std::wstring result;
    ASSERT_TRUE(jovhost::CallLisp(name, nullptr, result));
    if (code == 94) {
      EXPECT_EQ(capture.take(), "\nNo active image: the image to work on is made active first.\n\nNo drawing is open.");
      EXPECT_EQ(invokeAnswer, 3) << "the command function answers 1, not RTNORM";
    } else {
      EXPECT_EQ(capture.take(), "");
      EXPECT_EQ(invokeAnswer, -5001) << code;
    }
    // The name is removed in each round, so no LISP function of this test is left defined in the
    // host.
    zcedUndef(name.c_str(), code);
  }
  EXPECT_EQ(IsCommandRunning(), 0);
}

TEST(LastSave, VersionOfTheLastSave) {
  InstallSaveWatch();
  std::wstring result;
  ASSERT_TRUE(jovhost::CallLisp(L"lastsave", nullptr, result));
  EXPECT_EQ(result, L"0") << "before any save";
  // The limit is tested from both sides: 32766 is still returned as a number, while 32767 gives
  // nil.
  SaveWatchInstance->savedVersion = 32766;
  jovhost::CallLisp(L"lastsave", nullptr, result);
  EXPECT_EQ(result, L"32766");
  SaveWatchInstance->savedVersion = 32767;
  jovhost::CallLisp(L"lastsave", nullptr, result);
  EXPECT_EQ(result, L"nil");
  // The save watch is shared, and the expectation of 0 before any save would fail if a version
  // were left in it.
  SaveWatchInstance->savedVersion = 0;
}

}  // namespace

}  // namespace frame_command_table_test
