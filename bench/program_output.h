// Runs a program (argv[0] a full path) in a child process and collects what it writes to its
// standard output, for the benches that time a peer tool in a process of its own.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// The child's standard output; status is its exit status, or -1 when it could not be started or
// did not exit normally.
inline std::string ProgramOutput(std::vector<std::string> args, int& status) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return status = -1, std::string();
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
  close(out[0]);
  if (child < 0 || waitpid(child, &status, 0) != child) return status = -1, std::string();
  status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return text;
}
