/*
 * Implements a map from names to object pointers and the three shared dictionaries built on it.
 * Each shared dictionary is created by the first call that asks for it and kept in a
 * function-local static, so later calls answer the same object. Building the system registry
 * fetches the class and service dictionaries, the linker, the editor and the command stack and
 * enters them under their fixed names. The map holds bare pointers: replacing or removing an entry
 * deletes no object.
 */
#include "platform/host/runtime/rx_dictionary.h"

#include "platform/host/runtime/command_stack.h"
#include "platform/host/runtime/dynamic_linker.h"
#include "platform/host/runtime/editor_reactor.h"

ZCRX_DEFINE_MEMBERS(ZcRxDictionary, ZcRxObject)
ZCRX_DEFINE_MEMBERS(ZcRxService, ZcRxObject)

ZcRxObject* ZcRxDictionary::at(const ZCHAR* key) const {
  if (key == nullptr) return nullptr;
  auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : found->second;
}

ZcRxObject* ZcRxDictionary::atPut(const ZCHAR* key, ZcRxObject* object) {
  // Indexing inserts a null pointer for a new key, so a first store answers null.
  ZcRxObject*& slot = entries_[key];
  ZcRxObject* previous = slot;
  slot = object;
  return previous;
}

ZcRxObject* ZcRxDictionary::remove(const ZCHAR* key) {
  if (key == nullptr) return nullptr;
  auto found = entries_.find(key);
  if (found == entries_.end()) return nullptr;
  ZcRxObject* object = found->second;
  entries_.erase(found);
  return object;
}

bool ZcRxDictionary::has(const ZCHAR* key) const {
  return key != nullptr && entries_.count(key) != 0;
}

unsigned int ZcRxDictionary::numEntries() const {
  return static_cast<unsigned int>(entries_.size());
}

// Allocated with new and not destroyed at exit, so classes can still be looked up while other
// statics are being torn down.
ZcRxDictionary* zcrxClassDictionary() {
  // Not kept in the system registry until that exists: the registry's own classes need it first.
  static ZcRxDictionary* classes = new ZcRxDictionary;
  return classes;
}

ZcRxDictionary* zcrxServiceDictionary() {
  static ZcRxDictionary* services = new ZcRxDictionary;
  return services;
}

ZcRxDictionary* zcrxSysRegistry() {
  static ZcRxDictionary* registry = [] {
    auto* made = new ZcRxDictionary;
    made->atPut(ZCRX_CLASS_DICTIONARY, zcrxClassDictionary());
    made->atPut(ZCRX_SERVICE_DICTIONARY, zcrxServiceDictionary());
    made->atPut(ZCRX_DYNAMIC_LINKER, zcrxDynamicLinker());
    made->atPut(ZCRX_EDITOR, zcedEditor());
    made->atPut(ZCRX_COMMAND_STACK, zcedRegCmds());
    return made;
  }();
  return registry;
}

ZcRxObject* zcrxRegisterService(const ZCHAR* serviceName) {
  if (serviceName == nullptr || *serviceName == 0) return nullptr;
  ZcRxDictionary* services = zcrxServiceDictionary();
  // Registering a name twice answers the first object, so pointers handed out earlier stay valid.
  if (ZcRxObject* existing = services->at(serviceName)) return existing;
  auto* service = new ZcRxService;
  services->atPut(serviceName, service);
  return service;
}

bool zcrxServiceIsRegistered(const ZCHAR* serviceName) {
  return zcrxServiceDictionary()->has(serviceName);
}
