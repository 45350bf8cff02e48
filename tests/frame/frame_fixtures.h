// Shared set-up of the frame tests: the shipped prompt tables installed with the tables they fill,
// and the host's command-line transcript captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "frame/command_table.h"
#include "frame/keyword_table.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/command_line.h"
#include "tests/host/transcript_capture.h"

// Reads a built prompt file; null when it cannot be read.
inline std::unique_ptr<PromptTable> ReadShippedPromptFile(const char* name) {
  std::FILE* file = std::fopen((std::string(JOV_SUPPORT_DIR) + "/" + name).c_str(), "rb");
  if (file == nullptr) return nullptr;
  std::unique_ptr<PromptTable> table = ReadPromptTableFile(file);
  std::fclose(file);
  return table;
}

// Installs mova.pmt and movadlg.pmt as the process's tables and fills the keyword and command
// tables from them, once.
inline void InstallShippedPrompts() {
  static const bool installed = [] {
    std::unique_ptr<PromptTable> main = ReadShippedPromptFile("mova.pmt");
    std::unique_ptr<PromptTable> dialog = ReadShippedPromptFile("movadlg.pmt");
    if (!main || !dialog) return false;
    EXPECT_TRUE(InstallPromptTable(PromptFile::kMain, std::move(main)).empty());
    EXPECT_TRUE(InstallPromptTable(PromptFile::kDialog, std::move(dialog)).empty());
    FillKeywordTables();
    FillCommandTable();
    return true;
  }();
  ASSERT_TRUE(installed) << "the built prompt files in " << JOV_SUPPORT_DIR;
}

