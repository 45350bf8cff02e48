// Defaults every fuzz target starts with. An input that keeps a reader busy for seconds is a
// fault worth keeping (a few hundred bytes must never cost minutes), so the timeout is short;
// a -timeout given on the command line comes later and wins.
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static char timeout[] = "-timeout=3";
  static std::vector<char*> arguments;
  arguments.assign(*argv, *argv + *argc);
  arguments.insert(arguments.begin() + (arguments.empty() ? 0 : 1), timeout);
  *argc = int(arguments.size());
  arguments.push_back(nullptr);
  *argv = arguments.data();
  return 0;
}
