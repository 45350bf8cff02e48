#pragma once
// Reading a JSON document whose top level holds one long list, without keeping that list: its
// elements are handed over one at a time as they close. A parsed value takes many times the
// bytes it was written in, so a drawing kept whole while it is read takes many times the file;
// streamed, it takes one object of the list at a time.

#include <cstddef>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

// What one read found: the top level with the streamed list left empty, whether the list was
// met (as a list), and whether the document nests deeper than allowed.
struct JsonListStream {
  nlohmann::json top;
  bool listFound = false;
  bool nestedTooDeep = false;
};

// Reads `text` in one pass of time linear in its size. The elements of the list under `listKey`
// at the top level go to `onElement` with their place in the list; anything else at that key
// (a number, an object) stays in `top`. Containers nested deeper than `maxNesting` stop the read
// with `nestedTooDeep`, before they take memory. Throws nlohmann::json::parse_error on a syntax
// error, and whatever `onElement` throws; a list key met twice throws std::invalid_argument.
JsonListStream ReadJsonStreamingList(const std::string& text, const std::string& listKey, int maxNesting,
                                     const std::function<void(std::size_t, nlohmann::json&&)>& onElement);
