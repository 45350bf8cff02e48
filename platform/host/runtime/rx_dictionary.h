// Named-object dictionaries of the run-time system: the system registry, where the host keeps its
// services under fixed names, the service dictionary and the class dictionary.
#pragma once

#include <map>
#include <string>

#include "platform/host/runtime/rx_object.h"

class ZcRxDictionary : public ZcRxObject {
 public:
  ZCRX_DECLARE_MEMBERS(ZcRxDictionary)
  ZcRxObject* at(const ZCHAR* key) const;
  // Stores the object; answers the object that was stored under the key before, or null.
  ZcRxObject* atPut(const ZCHAR* key, ZcRxObject* object);
  // Takes the entry out and hands its object back to the caller (null when there was none).
  ZcRxObject* remove(const ZCHAR* key);
  bool has(const ZCHAR* key) const;
  unsigned int numEntries() const;
  const std::map<std::wstring, ZcRxObject*>& entries() const { return entries_; }

 private:
  std::map<std::wstring, ZcRxObject*> entries_;
};

// Names of the system registry's entries.
#define ZCRX_DYNAMIC_LINKER L"DynamicLinker"
#define ZCRX_EDITOR L"ZcEditor"
#define ZCRX_SERVICE_DICTIONARY L"ServiceDictionary"
#define ZCRX_CLASS_DICTIONARY L"ClassDictionary"
#define ZCRX_COMMAND_STACK L"ZCAD_REGISTERED_COMMANDS"

ZcRxDictionary* zcrxSysRegistry();
ZcRxDictionary* zcrxServiceDictionary();
ZcRxDictionary* zcrxClassDictionary();

// A named service: its presence in the service dictionary is what other modules test.
class ZcRxService : public ZcRxObject {
 public:
  ZCRX_DECLARE_MEMBERS(ZcRxService)
};

// Registers a service under the name (an existing one is answered as it is).
ZcRxObject* zcrxRegisterService(const ZCHAR* serviceName);
bool zcrxServiceIsRegistered(const ZCHAR* serviceName);
