// Extended data as DXF files can hold it: an application name alone is left out on both sides.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/database/dxf_group.h"

namespace host_database_extended_data_test {

struct EmptyApplicationCase {
  const char* name;
  DxfGroupList xdata;
  DxfGroupList kept;
};

TEST(ExtendedData, ApplicationsWithoutDataAreLeftOut) {
  const DxfGroup a = DxfText(1001, L"APPA"), b = DxfText(1001, L"APPB");
  const DxfGroup text = DxfText(1000, L"x"), number = DxfInt(1070, 7);
  const std::vector<EmptyApplicationCase> cases = {
      {"nothing", {}, {}},
      {"one application alone", {a}, {}},
      {"an empty application before one with data", {a, b, text}, {b, text}},
      {"an empty application after one with data", {a, text, b}, {a, text}},
      {"two empty applications around one with data", {a, b, number, a}, {b, number}},
      {"every application with data", {a, text, b, number}, {a, text, b, number}},
  };
  for (const EmptyApplicationCase& c : cases) EXPECT_EQ(WithoutEmptyXDataApplications(c.xdata), c.kept) << c.name;
}

}  // namespace host_database_extended_data_test
