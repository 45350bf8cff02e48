#include "platform/host/database/json_list_stream.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;

// Builds values from the parser's events as its own document builder does, keeping a stack of
// the containers open. The streamed list's frame holds nothing: each element is built apart and
// handed over when it is complete. No parser callback is used, since with one the library walks
// the whole parent list each time a value closes, which makes a long list quadratic.
class StreamingBuilder {
 public:
  StreamingBuilder(const std::string& listKey, int maxNesting,
                   const std::function<void(std::size_t, json&&)>& onElement, JsonListStream& out)
      : listKey_(listKey), maxNesting_(maxNesting), onElement_(onElement), out_(out) {}

  bool null() { return Value(json(nullptr)); }
  bool boolean(bool v) { return Value(json(v)); }
  bool number_integer(json::number_integer_t v) { return Value(json(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return Value(json(v)); }
  bool number_float(json::number_float_t v, const json::string_t&) { return Value(json(v)); }
  bool string(json::string_t& v) { return Value(json(std::move(v))); }
  bool binary(json::binary_t& v) { return Value(json::binary(std::move(v))); }
  bool key(json::string_t& k) {
    key_ = std::move(k);
    return true;
  }
  bool start_object(std::size_t) { return Open(json::value_t::object); }
  bool start_array(std::size_t) { return Open(json::value_t::array); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

 private:
  struct Frame {
    json* value;    // the container being filled; null for the streamed list
  };

  bool InStreamedList() const { return !stack_.empty() && stack_.back().value == nullptr; }

  // Puts a new value where the open container takes it and answers where it now lives.
  json* Place(json&& value) {
    if (stack_.empty()) {
      out_.top = std::move(value);
      return &out_.top;
    }
    if (InStreamedList()) {
      element_ = std::move(value);
      return &element_;
    }
    json& parent = *stack_.back().value;
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    json& slot = parent[key_];
    slot = std::move(value);
    return &slot;
  }

  void HandOver() { onElement_(next_++, std::move(element_)); }

  bool Value(json&& value) {
    Place(std::move(value));
    if (InStreamedList()) HandOver();
    return true;
  }

  bool Open(json::value_t type) {
    if (int(stack_.size()) >= maxNesting_) {
      out_.nestedTooDeep = true;
      return false;
    }
    const bool streamed = type == json::value_t::array && stack_.size() == 1 &&
                          stack_.front().value->is_object() && key_ == listKey_;
    if (streamed) {
      // A second list under the same key would replace the first, whose elements are gone.
      if (out_.listFound) throw std::invalid_argument("\"" + listKey_ + "\" is given twice");
      out_.listFound = true;
      Place(json::array());
      stack_.push_back({nullptr});
      return true;
    }
    stack_.push_back({Place(json(type))});
    return true;
  }

  bool Close() {
    const bool wasStreamedList = stack_.back().value == nullptr;
    stack_.pop_back();
    if (!wasStreamedList && InStreamedList()) HandOver();
    return true;
  }

  const std::string& listKey_;
  const int maxNesting_;
  const std::function<void(std::size_t, json&&)>& onElement_;
  JsonListStream& out_;
  std::vector<Frame> stack_;
  json::string_t key_;
  json element_;
  std::size_t next_ = 0;
};

}  // namespace

JsonListStream ReadJsonStreamingList(const std::string& text, const std::string& listKey, int maxNesting,
                                     const std::function<void(std::size_t, json&&)>& onElement) {
  JsonListStream out;
  StreamingBuilder builder(listKey, maxNesting, onElement, out);
  json::sax_parse(text, &builder);
  return out;
}
