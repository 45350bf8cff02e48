#include "platform/host/database/drawing_file.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/files/file_replacement.h"
#include "platform/host/database/database.h"

namespace {

std::string LowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// Why the written file is not whole: the file-size limit of this process when the file reached
// it (named, for it is no full disk), else the writer's own reason.
std::string WriteFailure(const std::string& temporary, const std::string& reason) {
  rlimit limit{};
  std::error_code failed;
  const std::uintmax_t size = std::filesystem::file_size(temporary, failed);
  if (!failed && getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size >= limit.rlim_cur)
    return "the drawing does not fit the file-size limit of " + std::to_string(limit.rlim_cur) +
           " bytes set for this process (ulimit -f)";
  return reason;
}

// Every object writes itself to the save's filer, so that objects of the plug-in's own classes
// learn which version a save writes.
class SaveFiler : public ZcDbDwgFiler {
 public:
  int dwgVersion() const override { return ZcDb::kCurrentDrawingVersion; }
};

bool FileObjects(const ZcDbDatabase& database, const std::string& path, std::string& error) {
  SaveFiler filer;
  for (const ZcDbObjectId& id : database.allObjectIds()) {
    const ZcDbObject* object = id.stub()->object.get();
    if (object->isErased()) continue;
    if (Zcad::ErrorStatus status = object->dwgOutFields(&filer); status != Zcad::eOk) {
      error = path + ": an object of kind " + WideToUtf8(object->dxfName()) + " could not be written (" +
              WideToUtf8(zcadErrorStatusText(status)) + ")";
      return false;
    }
  }
  return true;
}

// Bytes in whole MiB, rounded up, from one MiB on.
std::string Amount(std::uintmax_t bytes) {
  constexpr std::uintmax_t kMiB = std::uintmax_t(1) << 20;
  return bytes < kMiB ? std::to_string(bytes) + " bytes" : std::to_string((bytes + kMiB - 1) / kMiB) + " MiB";
}

// A drawing written larger than a drawing may be could not be opened again: it is not saved.
bool FitsReader(const std::string& path, const std::string& temporary, std::uintmax_t largest,
                std::string& error) {
  std::error_code failed;
  const std::uintmax_t size = std::filesystem::file_size(temporary, failed);
  if (failed) {
    error = path + ": cannot read back the size of the file written: " + failed.message();
    return false;
  }
  if (size <= largest) return true;
  error = path + ": the drawing was not saved: it takes " + Amount(size) + ", more than the " + Amount(largest) +
          " a drawing file may have";
  return false;
}

// The drawing written to the temporary file in the format its name asks for.
bool WriteDrawing(ZcDbDatabase& database, const std::string& path, const std::string& temporary,
                  std::string& error) {
  if (LowerExtension(path) == ".json") {
    std::error_code absolute;
    const std::filesystem::path folder = std::filesystem::absolute(path, absolute).parent_path();
    std::string text = WriteJsonDrawing(database, absolute ? std::filesystem::path() : folder);
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      error = path + ": " + WriteFailure(temporary, "cannot write the drawing (disk full?)");
      return false;
    }
    return true;
  }
  std::string dxfError;
  if (!WriteDxfDrawing(database, temporary, dxfError)) {
    error = path + ": " + WriteFailure(temporary, dxfError);
    return false;
  }
  return true;
}

std::string TooLarge(const std::string& path, std::uintmax_t largest) {
  return path + ": the file is larger than the " + Amount(largest) + " a drawing may have";
}

// The whole file, or false with the error when it is not a regular file, cannot be read or is
// larger than a drawing may be.
bool ReadBounded(const std::string& path, std::string& bytes, std::string& error, std::uintmax_t largest) {
  const std::string tooLarge = TooLarge(path, largest);
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    error = path + ": cannot open the file: " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = path + ": not a regular file";
    return false;
  }
  if (std::uintmax_t(status.st_size) > largest) {
    error = tooLarge;
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the file: " + std::strerror(errno);
    return false;
  }
  std::vector<char> chunk(1 << 20);
  while (in.read(chunk.data(), std::streamsize(chunk.size())) || in.gcount() > 0) {
    if (bytes.size() + std::uintmax_t(in.gcount()) > largest) {
      error = tooLarge;
      return false;
    }
    bytes.append(chunk.data(), std::size_t(in.gcount()));
  }
  if (in.bad()) {
    error = path + ": cannot read the file";
    return false;
  }
  return true;
}

std::unique_ptr<ZcDbDatabase> ReadDrawing(const std::string& path, std::string& error, std::uintmax_t largest) {
  std::string bytes;
  if (!ReadBounded(path, bytes, error, largest)) return nullptr;
  if (LowerExtension(path) == ".json") return ReadJsonDrawing(bytes, path, error);
  std::istringstream in(std::move(bytes));
  return ReadDxfDrawing(in, path, error);
}

}  // namespace

std::unique_ptr<ZcDbDatabase> OpenDrawingFile(const std::string& path, std::string& error,
                                              std::uintmax_t largest) {
  std::string extension = LowerExtension(path);
  if (extension != ".json" && extension != ".dxf") {
    error = path + ": not a drawing file (the name must end in .json or .dxf)";
    return nullptr;
  }
  std::error_code code;
  if (std::filesystem::is_directory(path, code)) {
    error = path + ": is a folder, not a drawing file";
    return nullptr;
  }
  std::unique_ptr<ZcDbDatabase> database;
  // A failure of the file system or of memory is the open's failure, not the host's end.
  try {
    database = ReadDrawing(path, error, largest);
  } catch (const std::exception& failure) {
    error = path + ": the drawing cannot be read: " + failure.what();
    return nullptr;
  }
  if (database) database->setFileName(path);
  return database;
}

bool SaveDrawingFile(ZcDbDatabase& database, const std::string& path, std::string& error,
                     std::uintmax_t largest) {
  std::string extension = LowerExtension(path);
  if (extension != ".json" && extension != ".dxf") {
    error = path + ": cannot save a drawing under this name (it must end in .json or .dxf)";
    return false;
  }
  // Whatever fails, the drawing's old file stays as it was and no temporary file is left.
  FileReplacement replacement;
  try {
    if (!FileObjects(database, path, error) || !BeginFileReplacement(path, "", replacement, error)) return false;
    if (WriteDrawing(database, path, replacement.temporary, error) &&
        FitsReader(path, replacement.temporary, largest, error) && CommitFileReplacement(replacement, error)) {
      database.setFileName(path);
      return true;
    }
  } catch (const std::exception& failure) {
    error = path + ": the drawing was not saved: " + failure.what();
  }
  AbandonFileReplacement(replacement);
  return false;
}
