// A test whose transcript is kept as text and whose script answers start empty.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"

class TranscriptTest : public ::testing::Test {
 protected:
  class Sink : public jovhost::TranscriptSink {
   public:
    void write(const std::string& utf8) override { text += utf8; }
    std::string text;
  };
  void SetUp() override {
    jovhost::ClearAnswers();
    jovhost::SetTranscriptSink(&sink_);
  }
  void TearDown() override {
    jovhost::TranscriptFinish();
    jovhost::SetTranscriptSink(nullptr);
    jovhost::ClearAnswers();
  }
  Sink sink_;
};
