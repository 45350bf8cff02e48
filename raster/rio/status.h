// Status codes of the raster file library and their fixed texts. 0 is success, -1 the end of a
// page, the other negative codes are the library's own failures and positive values are system
// error numbers.
#pragma once

constexpr int kRioOk = 0;
constexpr int kRioEndOfPage = -1;
constexpr int kRioUnknownFormat = -2;
constexpr int kRioNoMemory = -3;
constexpr int kRioBadParameter = -4;
constexpr int kRioWrongMode = -5;
constexpr int kRioStreamNotOpen = -7;
constexpr int kRioStreamError = -8;
constexpr int kRioNotOpen = -9;
constexpr int kRioUnexpectedEof = -10;
constexpr int kRioBadHeader = -11;
constexpr int kRioBadData = -12;
constexpr int kRioExtensionUnsupported = -13;
constexpr int kRioBadColumns = -14;
constexpr int kRioBadRows = -15;
constexpr int kRioNotImplemented = -16;
// Has no text: recorded only as a warning, for a page marked as a reduced or partial image.
constexpr int kRioPartialImage = -17;
constexpr int kRioInternalError = -18;

// The code's text; the system's text for positive codes; "unknown error" for anything else.
const char* rioErrorText(int code);
// Writes "text: " to standard error when text is given, then the code's text to standard output.
void rioPrintError(const char* text, int code);
