/*
 * Loads plug-in modules with dlopen, checks their two exports and passes messages to their entry
 * points. loadModule turns a requested name into candidate paths and hands the first existing file
 * to loadApplication, which records the module and sends it the first message. Messages go through
 * send, which tracks the module now running so that currentModule can answer it. The address of a
 * module's record serves as its application id, so the records are held by unique_ptr and stay in
 * place when the list grows.
 */
#include "platform/host/runtime/dynamic_linker.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/host/editor/command_line.h"
#include "platform/host/runtime/doc_manager.h"

ZCRX_DEFINE_MEMBERS(ZcRxDynamicLinker, ZcRxObject)

namespace {
// The id is only compared, not dereferenced, so an unknown or outdated pointer simply gives null.
ZcRxLoadedModule* FindById(const std::vector<std::unique_ptr<ZcRxLoadedModule>>& modules,
                           void* appId) {
  for (const auto& module : modules)
    if (module.get() == appId) return module.get();
  return nullptr;
}
}  // namespace

ZcRxDynamicLinker* zcrxDynamicLinker() {
  static ZcRxDynamicLinker* linker = new ZcRxDynamicLinker;
  return linker;
}

ZcRxLoadedModule* ZcRxDynamicLinker::loadApplication(const std::string& path, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The error_code overload reports a file system failure as false instead of throwing; a folder
  // is refused here too.
  if (!fs::is_regular_file(path, ec)) {
    error = path + ": module not found";
    return nullptr;
  }
  // dlopen searches the library path for names without a slash; the module named is a file.
  std::string openName = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW makes an unresolved symbol fail here rather than at its first call, and RTLD_LOCAL
  // keeps the module's symbols from resolving references in modules loaded later.
  void* handle = dlopen(openName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror may answer null and clears its message when read, so it is called once and tested.
    const char* why = dlerror();
    error = path + ": cannot load the module: " + (why != nullptr ? why : "unknown reason");
    return nullptr;
  }
  auto version = reinterpret_cast<ZcrxApiVersionFunction>(dlsym(handle, ZCRX_API_VERSION_NAME));
  auto entry = reinterpret_cast<ZcrxEntryPointFunction>(dlsym(handle, ZCRX_ENTRY_POINT_NAME));
  // Both exports are required before either is called. When both are missing, the message names
  // the version function.
  if (version == nullptr || entry == nullptr) {
    dlclose(handle);
    error = path + ": the module does not export " +
            std::string(version == nullptr ? ZCRX_API_VERSION_NAME : ZCRX_ENTRY_POINT_NAME);
    return nullptr;
  }
  int got = version();
  // The version must match exactly; a newer one is refused like an older one.
  if (got != kZcrxApiVersion) {
    dlclose(handle);
    // With 32-bit values the text takes at most 59 characters and the terminator. The path is
    // added outside the buffer, so its length does not matter.
    char text[96];
    std::snprintf(text, sizeof text, ": wrong API version 0x%x (this host needs 0x%x)",
                  static_cast<unsigned>(got), static_cast<unsigned>(kZcrxApiVersion));
    error = path + text;
    return nullptr;
  }
  auto module = std::make_unique<ZcRxLoadedModule>();
  // Stored absolute and with "." and ".." folded, because loadModule compares this path and takes
  // its folder to find companion modules.
  module->path = fs::absolute(path, ec).lexically_normal().string();
  module->handle = handle;
  module->entryPoint = entry;
  ZcRxLoadedModule* loaded = module.get();
  // Recorded before the first message, so that calls the module makes from its entry point, such
  // as registerAppMDIAware, find its id. The answer to that message is not checked: the module
  // stays loaded whatever it returns.
  modules_.push_back(std::move(module));
  send(loaded, ZcRx::kInitAppMsg);
  return loaded;
}

int ZcRxDynamicLinker::send(ZcRxLoadedModule* module, ZcRx::AppMsgCode message) {
  if (module == nullptr || module->entryPoint == nullptr) return ZcRx::kRetError;
  // Messages can nest: if A loads B while handling a message, running_ goes from A to B and back
  // to A.
  ZcRxLoadedModule* outer = running_;
  running_ = module;
  int result = module->entryPoint(message, module);
  running_ = outer;
  return result;
}

ZcRxLoadedModule* ZcRxDynamicLinker::currentModule() const {
  if (running_ != nullptr) return running_;
  return modules_.empty() ? nullptr : modules_.back().get();
}

// The size is read again on each pass, so a module added by a handler also receives this message.
void ZcRxDynamicLinker::broadcast(ZcRx::AppMsgCode message) {
  // A module may load another one while it handles a message: walk by index.
  for (std::size_t i = 0; i < modules_.size(); ++i) send(modules_[i].get(), message);
}

void ZcRxDynamicLinker::unloadAll() {
  while (!modules_.empty()) {
    ZcRxLoadedModule* module = modules_.back().get();
    // Sent while the record is still listed, so the module can be found by its id as it cleans up.
    // The pop below deletes the record, and the id is invalid from then on.
    send(module, ZcRx::kUnloadAppMsg);
    // Modules stay mapped until the process ends: reactors and classes a faulty module leaves
    // behind must not point into unmapped code, and leak reports can still name its frames.
    keptHandles_.push_back(module->handle);
    modules_.pop_back();
  }
}

bool ZcRxDynamicLinker::loadModule(const ZCHAR* fileName, bool printit, bool asCmd) {
  (void)asCmd;
  namespace fs = std::filesystem;
  if (fileName == nullptr || *fileName == 0) return false;
  fs::path name(jovhost::WideToPathBytes(fileName));
  std::vector<fs::path> candidates;
  if (name.has_parent_path()) {
    candidates.push_back(name);
  } else {
    // Companion modules come only from the folders of modules already loaded.
    for (const auto& module : modules_)
      candidates.push_back(fs::path(module->path).parent_path() / name);
  }
  // A match answers true without sending the module anything again. All candidates are compared
  // before the first file is opened. With /opt/app/a.so loaded, the name b.so gives the candidate
  // /opt/app/b.so; with no module loaded, a bare name has no candidates and ends as not found.
  for (const auto& module : modules_) {
    for (const auto& candidate : candidates)
      if (fs::path(module->path) == candidate) return true;  // already loaded
  }
  std::error_code ec;
  for (const auto& candidate : candidates) {
    if (!fs::is_regular_file(candidate, ec)) continue;
    std::string error;
    ZcRxLoadedModule* module = loadApplication(candidate.string(), error);
    // The first existing file decides: when it fails to load, later candidates are not tried.
    if (module == nullptr) {
      if (printit) jovhost::TranscriptNote(L"\n" + jovhost::Utf8ToWide(error));
      return false;
    }
    if (zcDocManagerPtr()->documentCount() > 0) send(module, ZcRx::kLoadDwgMsg);
    return true;
  }
  if (printit)
    jovhost::TranscriptNote(L"\nUnable to load " + std::wstring(fileName) + L": file not found.");
  return false;
}

bool ZcRxDynamicLinker::unlockApplication(void* appId) const {
  ZcRxLoadedModule* module = FindById(modules_, appId);
  if (module == nullptr) return false;
  // Allowed in a const method because constness of the list does not extend to the records its
  // pointers refer to.
  module->locked = false;
  return true;
}

bool ZcRxDynamicLinker::registerAppMDIAware(void* appId) const {
  ZcRxLoadedModule* module = FindById(modules_, appId);
  if (module == nullptr) return false;
  module->mdiAware = true;
  module->registered = true;
  return true;
}

bool ZcRxDynamicLinker::registerAppNotMDIAware(void* appId) const {
  ZcRxLoadedModule* module = FindById(modules_, appId);
  if (module == nullptr) return false;
  module->mdiAware = false;
  // mdiAware is false by default, so this flag is what tells a module that declared itself not
  // aware from one that declared nothing.
  module->registered = true;
  return true;
}
