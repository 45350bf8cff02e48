// Watching the host's documents: images are saved when their document closes and released when
// another document becomes current, which also reads the configuration again.
#pragma once

#include "platform/host/runtime/doc_manager.h"

class JCDocReactor : public ZcApDocManagerReactor {
 public:
  void documentToBeDestroyed(ZcApDocument* document) override;
  void documentBecameCurrent(ZcApDocument* document) override;
  void documentToBeDeactivated(ZcApDocument* document) override;
};
