// How the call trace writes its lines: assignments of record fields, file names and the
// closing call.
#pragma once

#include <cstdio>
#include <string>

class TraceWriter {
 public:
  explicit TraceWriter(std::FILE* file) : file_(file) {}

  // One line as it stands.
  void Line(const std::string& text);
  // "    <accessor> = <value>;": value texts, reals ("%f"), angles ("%3.22f"), ints, unsigned.
  void Assign(const std::string& accessor, const std::string& value);
  void Real(const std::string& accessor, double value);
  void Angle(const std::string& accessor, double value);
  void Int(const std::string& accessor, long long value);
  void Unsigned(const std::string& accessor, unsigned value);
  // "    strcpy(<accessor>, "<escaped name>");"
  void FileName(const std::string& accessor, const char* name);
  // "    RasterEdit(<name>, &<variable>);", with NULL for a null variable.
  void Close(const char* name, const char* variable);

 private:
  std::FILE* file_;
};

// The name between double quotes with its backslashes doubled.
std::string QuotedFileName(const char* name);
