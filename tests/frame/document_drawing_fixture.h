// A test on an empty drawing of the host stand-in, open in a document of its own and made the
// working drawing, with the shipped prompts installed; the current image record and the host's
// variables are put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "platform/host/database/database.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/resbuf.h"
#include "platform/host/editor/sysvars.h"
#include "platform/host/runtime/doc_manager.h"
#include "tests/frame/frame_fixtures.h"

class DocumentDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    zcdbHostApplicationServices()->setWorkingDatabase(&db_);
    document_ = zcDocManagerPtr()->createDocument(L"Writer.dwg", &db_);
    saved_ = *CurrentImageRecord;
  }
  void TearDown() override {
    *CurrentImageRecord = saved_;
    zcDocManagerPtr()->destroyDocument(document_);
    zcdbHostApplicationServices()->setWorkingDatabase(nullptr);
    jovhost::ResetSysVars();
  }

  // Hands every entity of the working drawing, in order, with its group list to visit(name,
  // list); the list is released afterwards.
  template <typename Visit>
  static void ForEachEntityList(Visit visit) {
    zds_name at;
    zds_name next;
    for (int found = zcdbEntNext(nullptr, at); found == RTNORM;
         found = zcdbEntNext(at, next), at[0] = next[0], at[1] = next[1]) {
      resbuf* list = zcdbEntGet(at);
      visit(at, list);
      zcutRelRb(list);
    }
  }

  ZcDbDatabase db_{true};
  ZcApDocument* document_ = nullptr;
  ImageRecord saved_{};
};
