/*
 * Pairs locks and unlocks of document switching through two globals: the nesting count tells when
 * the outermost lock ends, the state whether activation must then be switched on again. Each
 * successful lock needs its own unlock. ResetActivationNesting drops any count left over and makes
 * sure activation is on.
 */
#include "frame/document_activation.h"

#include "platform/host/runtime/doc_manager.h"

int DocumentActivationState = 0;
int DocumentActivationNesting = 0;

int ResetActivationNesting() {
  ZcApDocManager* manager = zcDocManagerPtr();
  if (manager == nullptr) return 0;
  DocumentActivationState = 0;
  DocumentActivationNesting = 0;
  if (!manager->isDocumentActivationEnabled()) manager->enableDocumentActivation();
  return 1;
}

int LockDocumentActivation() {
  ZcApDocManager* manager = zcDocManagerPtr();
  if (manager == nullptr) return 0;
  if (manager->isDocumentActivationEnabled()) {
    manager->disableDocumentActivation();
    DocumentActivationState = 1;
  } else if (DocumentActivationState != 1) {
    // A nested lock finds activation off too. State 1 must survive it, or the last unlock would
    // leave activation off.
    DocumentActivationState = 2;
  }
  ++DocumentActivationNesting;
  return 1;
}

int UnlockDocumentActivation() {
  ZcApDocManager* manager = zcDocManagerPtr();
  if (manager == nullptr) return 0;
  if (manager->isDocumentActivationEnabled()) {
    // Somebody switched it on again meanwhile: nothing of ours is left to undo.
    DocumentActivationState = 0;
    DocumentActivationNesting = 0;
  } else if (DocumentActivationNesting > 1) {
    --DocumentActivationNesting;
  } else {
    if (DocumentActivationState == 1) manager->enableDocumentActivation();
    DocumentActivationNesting = 0;
    DocumentActivationState = 0;
  }
  return 1;
}
