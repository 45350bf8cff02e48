// The joining-driver tests' database: a handle over a 1000 x 1000 pixel picture and a parameter
// set of one run kind, with the handle's object list read and set as a vector.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/cr2vlib/database_handle.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/cr2vlib/recog_param.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"

class DesegDriverTest : public Cr2vTest {
 protected:
  explicit DesegDriverTest(int kind) : kind_(kind) {}
  void SetUp() override {
    Cr2vTest::SetUp();
    Reset_locational_reads();
    handle_ = vrCreateVrDatabaseHandle();
    ASSERT_NE(handle_, nullptr);
    handle_->first_column = 0;
    handle_->first_row = 0;
    handle_->last_column = 1000;
    handle_->last_row = 1000;
    param_ = vrCreateVrRecogParam(kind_);
    ASSERT_NE(param_, nullptr);
  }
  void TearDown() override {
    heapfault::FailNthAllocation(0);
    Reset_locational_reads();
    set_geom_tolerance(1);  // a whole conversion leaves the extended-form tolerance behind
    Cr2vTest::TearDown();
  }
  // Objects of the handle, first to last.
  std::vector<VrObject*> Objects() const {
    std::vector<VrObject*> objects;
    for (VrObject* o = handle_->first_object; o; o = o->next) objects.push_back(o);
    return objects;
  }
  // The objects become the handle's list, in this order.
  void Adopt(const std::vector<VrObject*>& objects) {
    VrObject* previous = nullptr;
    for (VrObject* o : objects) {
      o->previous = previous;
      o->next = nullptr;
      if (previous) previous->next = o;
      previous = o;
    }
    handle_->first_object = objects.empty() ? nullptr : objects.front();
  }
  VrDatabaseHandle* handle_ = nullptr;
  vrRecogParam* param_ = nullptr;

 private:
  int kind_;
};
