// Collects the transcript of a test instead of printing it. One class for every test program:
// two classes of one name in a program would share one table of virtual functions.
#pragma once

#include <string>

#include "platform/host/editor/command_line.h"

class TranscriptCapture : public jovhost::TranscriptSink {
 public:
  TranscriptCapture() { jovhost::SetTranscriptSink(this); }
  ~TranscriptCapture() override { jovhost::SetTranscriptSink(nullptr); }
  void write(const std::string& utf8) override { text += utf8; }
  // The text so far, and a fresh start.
  std::string take() {
    std::string taken;
    taken.swap(text);
    return taken;
  }
  std::string text;
};
