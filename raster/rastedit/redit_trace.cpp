/*
 * Appends a record of each editing call to the file named by an environment variable, with a dated
 * header before the first one. Two process-wide flags remember that tracing is off or the header
 * is due.
 */
#include "raster/rastedit/redit_trace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "raster/rastedit/redit_trace_records.h"

namespace {

bool tracingOff = false;
bool headerPending = true;

// The local time as weekday, month, day, time and year in fixed widths, ending in a newline.
void WriteHeader(std::FILE* file) {
  std::time_t now = std::time(nullptr);
  char text[64] = "\n";
  if (const std::tm* local = std::localtime(&now))
    std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y\n", local);
  std::fprintf(file, "\n// This trace created %s\n", text);
}

}  // namespace

// Copies the terminator too and returns the position after it in the source. The destination may
// need twice the source length plus one.
const char* EscapeBackslashes(char* destination, const char* source) {
  for (;; ++source) {
    if (*source == '\\') *destination++ = '\\';
    *destination++ = *source;
    if (*source == '\0') return source + 1;
  }
}

void WriteRasterEditTrace(std::int32_t code, const void* handle) {
  if (tracingOff) return;
  const char* name = std::getenv("DOVUVARO");
  if (name == nullptr) {
    // Remembered, so setting the variable later has no effect until ReditTraceStartOver.
    tracingOff = true;
    return;
  }
  std::FILE* file = std::fopen(name, "a+");
  if (file == nullptr) return;
  if (headerPending) {
    WriteHeader(file);
    headerPending = false;
  }
  TraceWriter writer(file);
  WriteTraceRecord(writer, code, handle);
  std::fflush(file);
  std::fclose(file);
}

void ReditTraceStartOver() {
  tracingOff = false;
  headerPending = true;
}
