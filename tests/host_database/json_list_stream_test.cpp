#include "platform/host/database/json_list_stream.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace host_database_json_list_stream_test {

using nlohmann::json;

namespace {

struct Streamed {
  JsonListStream result;
  std::vector<json> elements;
};

Streamed Stream(const std::string& text, int maxNesting = 16) {
  Streamed out;
  out.result = ReadJsonStreamingList(text, "objects", maxNesting, [&](std::size_t i, json&& element) {
    EXPECT_EQ(i, out.elements.size()) << "elements handed over out of order";
    out.elements.push_back(std::move(element));
  });
  return out;
}

}  // namespace

// The streamed read must give exactly what the library's own parse gives: the list's elements,
// in order, and the rest of the document with the list left empty.
TEST(JsonListStream, HandsOverWhatAWholeParseHolds) {
  const std::vector<std::string> documents = {
      R"({"objects":[]})",
      R"({"a":1,"objects":[{"k":[1,[2,3]],"s":"x"},[],3,null,"t",{}],"z":{"objects":[9]}})",
      R"({"objects":[{"deep":{"deeper":[{"x":true}]}}],"b":[{"c":-2.5e3}]})",
      R"({"objects":{"not":"a list"}})",
      R"([1,{"objects":[2]}])",
  };
  for (const std::string& text : documents) {
    const json whole = json::parse(text);
    const Streamed streamed = Stream(text);
    json expectedTop = whole;
    std::vector<json> expectedElements;
    if (whole.is_object() && whole.contains("objects") && whole["objects"].is_array()) {
      expectedElements = whole["objects"].get<std::vector<json>>();
      expectedTop["objects"] = json::array();
      EXPECT_TRUE(streamed.result.listFound) << text;
    } else {
      EXPECT_FALSE(streamed.result.listFound) << text;
    }
    EXPECT_EQ(streamed.result.top, expectedTop) << text;
    EXPECT_EQ(streamed.elements, expectedElements) << text;
  }
}

// Nesting is counted from the top level, through the streamed list, as a whole parse counts it.
TEST(JsonListStream, NestingIsCountedThroughTheList) {
  EXPECT_FALSE(Stream(R"({"objects":[[[1]]]})", 4).result.nestedTooDeep);
  EXPECT_TRUE(Stream(R"({"objects":[[[[1]]]]})", 4).result.nestedTooDeep);
  EXPECT_TRUE(Stream(R"({"other":[[[[1]]]]})", 4).result.nestedTooDeep);
}

TEST(JsonListStream, SyntaxErrorsAndARepeatedListThrow) {
  EXPECT_THROW(Stream(R"({"objects":[{},]})"), json::parse_error);
  EXPECT_THROW(Stream(R"({"objects":[]} trailing)"), json::parse_error);
  EXPECT_THROW(Stream(R"({"objects":[1],"objects":[2]})"), std::invalid_argument);
}

}  // namespace host_database_json_list_stream_test
