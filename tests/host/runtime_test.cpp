#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/runtime/command_stack.h"
#include "platform/host/runtime/doc_manager.h"
#include "platform/host/runtime/rx_dictionary.h"
#include "tests/host/transcript_capture.h"

namespace host_runtime_test {

namespace {

int Nothing() { return 1; }

TEST(HostCommandStack, GroupsNamesAndRefusals) {
  ZcEdCommandStack* stack = ZcEdCommandStack::cast(zcrxSysRegistry()->at(ZCRX_COMMAND_STACK));
  ASSERT_EQ(stack, zcedRegCmds());
  EXPECT_EQ(stack->addCommand(L"G1_", L"ALPHA", L"ALFA", ZcEdCommand::kModal, Nothing), Zcad::eOk);
  EXPECT_EQ(stack->addCommand(L"G1_", L"alpha", L"OTHER", 0, Nothing), Zcad::eDuplicateKey);
  EXPECT_EQ(stack->addCommand(L"G1_", L"BETA", L"alfa", 0, Nothing), Zcad::eDuplicateKey);
  EXPECT_EQ(stack->addCommand(L"G2_", L"ALPHA", L"ALFA", ZcEdCommand::kTransparent, Nothing),
            Zcad::eOk);
  EXPECT_EQ(stack->addCommand(L"G1_", L"GAMMA", nullptr, 0, nullptr), Zcad::eInvalidInput);
  stack->refuseNextAdd(L"delta");
  EXPECT_EQ(stack->addCommand(L"G1_", L"DELTA", L"DELTA", 0, Nothing), Zcad::eDuplicateKey);
  EXPECT_EQ(stack->addCommand(L"G1_", L"DELTA", L"DELTA", 0, Nothing), Zcad::eOk);  // once only

  ASSERT_NE(stack->lookupCmd(L"alfa"), nullptr);
  EXPECT_STREQ(stack->lookupCmd(L"alfa")->groupName(), L"G1_");  // the first group wins
  EXPECT_EQ(stack->lookupCmd(L"_ALFA"), nullptr);                // "_" asks for a global name
  EXPECT_NE(stack->lookupCmd(L"_alpha"), nullptr);
  EXPECT_EQ(stack->removeGroup(L"g1_"), Zcad::eOk);
  EXPECT_EQ(stack->removeGroup(L"G1_"), Zcad::eKeyNotFound);
  ASSERT_NE(stack->lookupCmd(L"ALFA"), nullptr);
  EXPECT_EQ(stack->lookupCmd(L"ALFA")->commandFlags(), ZcEdCommand::kTransparent);
  EXPECT_EQ(stack->removeGroup(L"G2_"), Zcad::eOk);
  EXPECT_TRUE(stack->commands().empty());
}

class RecordingReactor : public ZcApDocManagerReactor {
 public:
  void documentCreated(ZcApDocument* d) override { log += L"created " + name(d); }
  void documentToBeDeactivated(ZcApDocument* d) override { log += L"deactivate " + name(d); }
  void documentToBeActivated(ZcApDocument* d) override { log += L"activate " + name(d); }
  void documentBecameCurrent(ZcApDocument* d) override { log += L"current " + name(d); }
  void documentToBeDestroyed(ZcApDocument* d) override { log += L"destroy " + name(d); }
  void documentLockModeChanged(ZcApDocument*, ZcAp::DocLockMode, ZcAp::DocLockMode now,
                               ZcAp::DocLockMode, const ZCHAR*) override {
    log += L"lock " + std::to_wstring(now) + L"; ";
  }
  static std::wstring name(ZcApDocument* d) { return std::wstring(d->docTitle()) + L"; "; }
  std::wstring log;
};

TEST(HostDocuments, ReactorsLocksAndActivation) {
  ZcApDocManager* manager = zcDocManagerPtr();
  RecordingReactor reactor;
  manager->addReactor(&reactor);
  ZcApDocument* first = manager->createDocument(L"/tmp/a/First.dwg", nullptr);
  ZcApDocument* second = manager->createDocument(L"Second.dwg", nullptr);
  EXPECT_EQ(reactor.log,
            L"created First.dwg; activate First.dwg; current First.dwg; created Second.dwg; "
            L"deactivate First.dwg; activate Second.dwg; current Second.dwg; ");
  reactor.log.clear();

  EXPECT_EQ(manager->lockDocument(second, ZcAp::kWrite), Zcad::eOk);
  EXPECT_EQ(manager->lockDocument(second, ZcAp::kRead), Zcad::eOk);
  EXPECT_EQ(second->myLockMode(), ZcAp::kRead);
  EXPECT_EQ(manager->unlockDocument(second), Zcad::eOk);
  EXPECT_EQ(manager->unlockDocument(second), Zcad::eOk);
  EXPECT_EQ(manager->unlockDocument(second), Zcad::eNotApplicable);  // an unpaired unlock
  EXPECT_EQ(reactor.log, L"lock 4; lock 16; lock 4; lock 2; ");
  EXPECT_EQ(manager->totalLockCount(), 0);

  manager->disableDocumentActivation();
  EXPECT_FALSE(manager->activateDocument(first));
  EXPECT_EQ(manager->curDocument(), second);
  manager->enableDocumentActivation();
  EXPECT_TRUE(manager->activateDocument(first));
  EXPECT_EQ(manager->curDocument(), first);

  reactor.log.clear();
  manager->notifyToBeDestroyed(first);
  manager->destroyDocument(first);
  EXPECT_EQ(manager->curDocument(), second);
  EXPECT_EQ(reactor.log, L"destroy First.dwg; activate Second.dwg; current Second.dwg; ");
  manager->destroyDocument(second);
  EXPECT_EQ(manager->documentCount(), 0);
  EXPECT_EQ(manager->curDocument(), nullptr);
  manager->removeReactor(&reactor);
}

ZcRxObject* MakeService() { return new ZcRxService; }

TEST(HostClasses, HierarchyLookupAndCasts) {
  TranscriptCapture transcript;
  ZcRxClass* base = newZcRxClass(L"TestBase", L"ZcRxObject");
  ZcRxClass* made =
      newZcRxClass(L"TestMade", L"TestBase", 1, 1, 1024, MakeService, L"TESTMADE", L"\"\"");
  EXPECT_EQ(newZcRxClass(L"TestMade", L"ZcRxObject"), made);  // an existing class is answered
  EXPECT_EQ(zcrxFindZcRxClass(L"TestMade"), made);
  EXPECT_TRUE(made->isDerivedFrom(base));
  EXPECT_TRUE(made->isDerivedFrom(ZcRxObject::desc()));
  EXPECT_FALSE(base->isDerivedFrom(made));
  EXPECT_EQ(made->proxyFlags(), 1024);
  EXPECT_STREQ(made->appName(), L"\"\"");
  ZcRxObject* object = made->create();
  ASSERT_NE(object, nullptr);
  EXPECT_NE(ZcRxService::cast(object), nullptr);
  EXPECT_EQ(ZcRxDictionary::cast(object), nullptr);
  delete object;

  EXPECT_TRUE(zcrxBuildClassHierarchy());
  ZcRxClass* orphan = newZcRxClass(L"TestOrphan", L"NoSuchParent");
  EXPECT_FALSE(zcrxBuildClassHierarchy());
  EXPECT_NE(transcript.text.find("TestOrphan has no registered parent"), std::string::npos);
  for (ZcRxClass* cls : {orphan, made, base}) deleteZcRxClass(cls);
  EXPECT_EQ(zcrxFindZcRxClass(L"TestMade"), nullptr);
  EXPECT_TRUE(zcrxBuildClassHierarchy());
}

TEST(HostClassesDeathTest, FatalErrorEndsTheHostWithItsText) {
  EXPECT_EXIT(zcrx_abort(L"Class %s", L"mismatch"), testing::ExitedWithCode(3),
              "fatal error: Class mismatch");
}

TEST(HostServices, RegisterRemoveHandsTheObjectBack) {
  ZcRxObject* service = zcrxRegisterService(L"TESTSERVICE");
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(zcrxRegisterService(L"TESTSERVICE"), service);
  EXPECT_TRUE(zcrxServiceIsRegistered(L"TESTSERVICE"));
  auto* services = ZcRxDictionary::cast(zcrxSysRegistry()->at(ZCRX_SERVICE_DICTIONARY));
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(services->remove(L"TESTSERVICE"), service);
  EXPECT_FALSE(zcrxServiceIsRegistered(L"TESTSERVICE"));
  EXPECT_EQ(services->remove(L"TESTSERVICE"), nullptr);
  delete service;
}

}  // namespace

}  // namespace host_runtime_test
