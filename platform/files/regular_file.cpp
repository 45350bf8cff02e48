/*
 * Answers false for a null name or a failing stat.
 */
#include "platform/files/regular_file.h"

#include <sys/stat.h>

bool IsRegularFile(const char* name) {
  struct stat status {};
  return name != nullptr && stat(name, &status) == 0 && S_ISREG(status.st_mode);
}
