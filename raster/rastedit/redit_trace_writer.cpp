#include "raster/rastedit/redit_trace_writer.h"

#include <vector>

#include "raster/rastedit/redit_trace.h"
#include "platform/numbers/classic_numbers.h"

namespace {

// Assignments are aligned on this column after their four leading blanks.
constexpr std::size_t kValueColumn = 48;

std::string Format(const char* format, double value) {
  char text[512];
  const ClassicNumbers classic;
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string QuotedFileName(const char* name) {
  std::string source = name != nullptr ? name : "";
  std::vector<char> escaped(2 * source.size() + 1);
  EscapeBackslashes(escaped.data(), source.c_str());
  return "\"" + std::string(escaped.data()) + "\"";
}

void TraceWriter::Line(const std::string& text) { std::fputs(text.c_str(), file_); }

void TraceWriter::Assign(const std::string& accessor, const std::string& value) {
  std::size_t blanks = accessor.size() < kValueColumn ? kValueColumn - accessor.size() : 1;
  Line("    " + accessor + std::string(blanks, ' ') + "= " + value + ";\n");
}

void TraceWriter::Real(const std::string& accessor, double value) {
  Assign(accessor, Format("%f", value));
}

void TraceWriter::Angle(const std::string& accessor, double value) {
  Assign(accessor, Format("%3.22f", value));
}

void TraceWriter::Int(const std::string& accessor, long long value) {
  Assign(accessor, std::to_string(value));
}

void TraceWriter::Unsigned(const std::string& accessor, unsigned value) {
  Assign(accessor, std::to_string(value));
}

void TraceWriter::FileName(const std::string& accessor, const char* name) {
  Line("    strcpy(" + accessor + ", " + QuotedFileName(name) + ");\n");
}

void TraceWriter::Close(const char* name, const char* variable) {
  std::string handle = variable != nullptr ? std::string("&") + variable : "NULL";
  Line(std::string("    RasterEdit(") + name + ", " + handle + ");\n");
}
