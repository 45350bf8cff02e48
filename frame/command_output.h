// Messages on the command line or in a warning box, and the host's error texts.
#pragma once

// "\n" and the text.
void PromptLine(const wchar_t* text);
// A warning box when the host is newer than version 11 and either dialog switch was stored on;
// otherwise "\n" and the text on the command line, with the bell.
void ShowMessage(const wchar_t* text);
// The same choice as ShowMessage, without the bell.
void ShowNotice(const wchar_t* text);
// The same, and on the command line the notice ends its line, so that a prompt asked again after
// it starts on a line of its own.
void ShowNoticeLine(const wchar_t* text);
// Main prompt 32 filled with the operation's name, the bell, and the message on a line of its own.
void ReportError(const wchar_t* operation, const wchar_t* message);
// For a non-zero host error status: " OPERATION: TEXT \n", or " Error: TEXT \n" without an
// operation. Answers the status.
int PrintErrorStatus(int status, const wchar_t* operation);
// Switch the host to its graphics or text screen; 1 when the host did.
int ShowGraphicsScreen();
int ShowTextScreen();
// Formats with the host's wide-text convention (%s takes wide text) and prints the result.
void PrintFormatted(const wchar_t* format, ...);
// Rings the user's bell (on a terminal only, so that transcripts stay plain text).
void RingBell();
