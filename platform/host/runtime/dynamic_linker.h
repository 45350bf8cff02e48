// The dynamic linker: loads plug-in modules, hands them their messages, and keeps what each
// registered about itself (unloadable, works with several documents).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host/runtime/rx_object.h"
#include "platform/host/runtime/zcrx_entry.h"

// One loaded module. Its address is the application id passed to its entry point.
struct ZcRxLoadedModule {
  std::string path;
  void* handle = nullptr;
  ZcrxEntryPointFunction entryPoint = nullptr;
  bool locked = true;
  bool mdiAware = false;
  bool registered = false;
};

class ZcRxDynamicLinker : public ZcRxObject {
 public:
  ZCRX_DECLARE_MEMBERS(ZcRxDynamicLinker)

  // Loads a module and sends it the initialise-application message, then (when a drawing is
  // open) the load-drawing message. A name without a folder is looked up only in the folders of
  // modules already loaded. Failures are printed on the command line when printit is set.
  bool loadModule(const ZCHAR* fileName, bool printit, bool asCmd = false);
  bool unlockApplication(void* appId) const;
  bool registerAppMDIAware(void* appId) const;
  bool registerAppNotMDIAware(void* appId) const;

  // Host side. Loads the module at the path (dlopen), checks its exports and interface version,
  // sends the initialise-application message. Null with a one-line reason in `error` on failure.
  ZcRxLoadedModule* loadApplication(const std::string& path, std::string& error);
  // Sends one message to every loaded module, in load order.
  void broadcast(ZcRx::AppMsgCode message);
  // Sends one message to one module; answers its result.
  int send(ZcRxLoadedModule* module, ZcRx::AppMsgCode message);
  // Sends the unload-application message to every module, newest first, and unloads them.
  void unloadAll();
  const std::vector<std::unique_ptr<ZcRxLoadedModule>>& modules() const { return modules_; }
  // The module whose entry point is running, else the module loaded last; null without any.
  ZcRxLoadedModule* currentModule() const;

 private:
  std::vector<std::unique_ptr<ZcRxLoadedModule>> modules_;
  std::vector<void*> keptHandles_;
  ZcRxLoadedModule* running_ = nullptr;
};

ZcRxDynamicLinker* zcrxDynamicLinker();
