// Replacing an image file: every save of an image keeps the configured backup copy and refuses a
// file that may not be replaced by one rule (platform/files), whoever writes the file.
#pragma once

#include <string>

// Asked by every write of an image file before it writes anything: whether the file (a path as
// the file functions take it) may be replaced. When backups are on, the write that replaces the
// file keeps a copy of the old one as it commits (the configured backup extension after the whole
// name: "plan.tif" keeps "plan.tif.JOV", so "plan.png" keeps a copy of its own); a write refused
// or failing after this leaves the backup as it was. False after the reason on the command line.
bool ReadyToReplaceImageFile(const std::string& path);

// The reason a replacement was refused or failed, on the command line; it stands alone (errno is
// cleared, so a report of the failure that follows adds no system text of its own).
void ReportFileNotReplaced(const std::string& reason);
