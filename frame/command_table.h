// The 95 commands of the plug-in: their names, host flags and command functions, registered with
// the host in the group "JOV_".
#pragma once

#include <cstdint>
#include <initializer_list>

typedef int (*CommandFunction)();

struct CommandTableRow {
  const wchar_t* groupName;
  const wchar_t* globalName;
  const wchar_t* localText;  // a main prompt: a two-character prefix ("C:") and the local name
  CommandFunction function;
  std::int32_t flags;         // 0 modal, 1 transparent, 2 takes the pick-first set
  std::int16_t availability;  // 1 available, 2 made unavailable by the configuration
};

inline constexpr int kCommandCount = 95;

extern CommandTableRow CommandTable[kCommandCount];
extern int CommandsRegistered;
// Set by JSAVE's command function: its save goes through the host image.
extern int SaveThroughHostImage;

struct CommandRegistration {
  const wchar_t* globalName;
  CommandFunction function;
};

// Gives each row of one of these global names its command function; false when a name has no
// row. Each folder registers the commands it defines, from a namespace-scope constant of its
// frame_registrations.cpp (the command functions are made with frame/command_functions.h); the table
// itself keeps the rows' order, names and flags.
bool RegisterCommandFunctions(std::initializer_list<CommandRegistration> registrations);
// Names every row (local texts from the main prompt table), and gives a row that no folder
// registered a function that reports it; answers the row count.
int FillCommandTable();
// Adds the rows to the host's command stack; 1 when all were added. A refused row ends the
// registration and takes the rows added before it out again, so that a later one can complete.
int RegisterCommands(CommandTableRow* table, int count);
void RemoveCommandGroup();
// Gives the value to the first row whose local text equals the text; 0 when none does.
int SetCommandState(const wchar_t* localText, int value);
int SetAllCommandStates(int value);
// Rows made unavailable answer with PrintCommandUnavailable.
void ReplaceUnavailableCommands();
int PrintCommandUnavailable();
// The function of a row that no folder registered, so that the host never calls a null one.
int PrintCommandNotRegistered();
// The host's invoke-function message: runs the row whose index is the function code.
int InvokeFunction();
int RunUnembedAllAsFunction();
