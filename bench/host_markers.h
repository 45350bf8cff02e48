// jovhost run on a script that stops it at markers: after every "@echo MARK name" line the script
// writes more than the pipe holds, so jovhost waits, stopped, while the bench reads what it used
// so far (processor time from its thread's scheduler statistics, resident memory, write calls)
// and the files it wrote. Times taken that way are processor time, which a loaded machine
// changes little.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace host_markers {

// jovhost beside the benchmark programs' folder (build/bin).
inline std::string JovhostPath() {
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  return (self.parent_path().parent_path() / "bin" / "jovhost").string();
}

// More than the pipe holds: jovhost waits in its write until the bench reads on.
inline std::string Padding() {
  std::string lines;
  for (int i = 0; i < 3; ++i) lines += "@echo " + std::string(3000, '.') + "\n";
  return lines;
}

inline std::string Marker(const std::string& name) { return "@echo MARK " + name + "\n" + Padding(); }

inline double ThreadSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double nanoseconds = 0;
  in >> nanoseconds;
  return nanoseconds * 1e-9;
}

inline char State(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '?';
}

inline double ResidentMiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

// The write system calls the process has made so far ("syscw" of /proc/PID/io).
inline std::uint64_t WriteCalls(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  std::uint64_t value = 0;
  while (in >> key >> value)
    if (key == "syscw:") return value;
  return 0;
}

// Waits until the process sleeps and has used no processor time for a while: it waits in its
// write to the full pipe.
inline void AwaitStopped(pid_t pid) {
  double last = -1;
  for (int stable = 0; stable < 3;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const double now = ThreadSeconds(pid);
    stable = State(pid) == 'S' && now == last ? stable + 1 : 0;
    last = now;
  }
}

inline std::string FileHash(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "(missing)";
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i)
      hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
    if (!in) break;
  }
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// Runs jovhost on the script and calls `atMarker` with each marker's name while jovhost is
// stopped at it. True when jovhost ended well.
inline bool RunScript(const std::string& script,
                      const std::function<void(const std::string& name, pid_t host)>& atMarker,
                      int* exitStatus = nullptr) {
  int out[2];
  if (pipe(out) != 0) return false;
  fcntl(out[0], F_SETPIPE_SZ, 4096);
  const std::string jovhost = JovhostPath();
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    execl(jovhost.c_str(), jovhost.c_str(), "--progress", "never", script.c_str(), nullptr);
    _exit(127);
  }
  close(out[1]);
  std::string pending;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    pending.append(buffer, std::size_t(n));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (line.rfind("# MARK ", 0) != 0) continue;
      AwaitStopped(child);
      atMarker(line.substr(7), child);
    }
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (exitStatus) *exitStatus = status;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace host_markers
