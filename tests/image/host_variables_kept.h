// Host variables set for a test, their former values put back when it ends.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/host/editor/sysvars.h"

// Sets host variables for a test and puts their former values back after it.
class VariablesKept {
 public:
  ~VariablesKept() {
    std::string error;
    for (const auto& [name, value] : saved_) jovhost::SetSysVarFromText(name, value, error);
  }
  void Set(const std::wstring& name, const std::wstring& value) {
    bool found = false;
    const std::wstring before = jovhost::SysVarAsText(name, &found);
    if (found && saved_.count(name) == 0) saved_[name] = before;
    std::string error;
    ASSERT_TRUE(jovhost::SetSysVarFromText(name, value, error)) << error;
  }

 private:
  std::map<std::wstring, std::wstring> saved_;
};
