// Script answers that make the n-th engine allocation after the last answer fail, so that every
// out-of-memory path of what a command does after its input can be driven.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "platform/host/editor/script_session.h"

class FailingAfterAnswers : public jovhost::ScopedAnswers {
 public:
  FailingAfterAnswers(std::vector<std::wstring> answers, std::uint64_t n)
      : ScopedAnswers(std::move(answers)), n_(n) {}
  ~FailingAfterAnswers() override { heapfault::FailNthAllocation(0); }
  jovhost::Answer next() override {
    jovhost::Answer answer = ScopedAnswers::next();
    if (remaining() == 0 && !armed_) {
      armed_ = true;
      heapfault::FailNthAllocation(n_);
    }
    return answer;
  }
  bool injected() const { return armed_ && heapfault::AttemptedAllocations() >= n_; }

 private:
  std::uint64_t n_;
  bool armed_ = false;
};
