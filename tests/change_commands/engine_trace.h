// The engine's call trace (DOVUVARO) switched on around a part of a test and read back: the
// records the commands hand the engine, field by field.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include "raster/rastedit/redit_trace.h"
#include "tests/support/temp_file.h"

class EngineTrace {
 public:
  EngineTrace() {
    setenv("DOVUVARO", file_.path().c_str(), 1);
    ReditTraceStartOver();
  }
  ~EngineTrace() { stop(); }
  EngineTrace(const EngineTrace&) = delete;
  EngineTrace& operator=(const EngineTrace&) = delete;

  static void stop() {
    unsetenv("DOVUVARO");
    ReditTraceStartOver();
  }

  // The last value assigned to the field, its accessor written without the '&'; empty when none.
  std::string last(const std::string& accessor) const {
    std::ifstream file(file_.path());
    std::string line, value;
    while (std::getline(file, line)) {
      std::erase(line, '&');
      const std::size_t at = line.find(accessor);
      if (at == std::string::npos) continue;
      std::size_t equals = at + accessor.size();
      while (equals < line.size() && line[equals] == ' ') ++equals;
      if (equals >= line.size() || line[equals] != '=') continue;
      value = line.substr(equals + 2, line.find(';') - equals - 2);
    }
    return value;
  }

 private:
  TempFile file_{".trace"};
};
