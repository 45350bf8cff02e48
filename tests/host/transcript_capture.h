// Collects the transcript of a test instead of printing it.
#pragma once

#include <string>

#include "platform/host/editor/command_line.h"

class TranscriptCapture : public jovhost::TranscriptSink {
 public:
  TranscriptCapture() { jovhost::SetTranscriptSink(this); }
  ~TranscriptCapture() override { jovhost::SetTranscriptSink(nullptr); }
  void write(const std::string& utf8) override { text += utf8; }
  std::string text;
};
