// JSON text written as it goes, laid out like nlohmann's dump with an indent
// of two, without a document object model: a document as large as its
// records takes no more than its text, and running out of memory midway
// leaves nothing to take apart but strings (the model's destructors
// allocate, so unwinding through one could end the process).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace QSK::Tools::DfwConfig {

// Appends to one string; the caller pairs every begin with its end and
// gives each member of an object its key first. Texts are written as UTF-8
// with U+FFFD in place of each byte that is not part of a well-formed
// sequence, so that the document is always valid JSON.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void beginObject() { open('{'); }
  void endObject() { close('}'); }
  void beginArray() { open('['); }
  void endArray() { close(']'); }
  // The key of the next member of the open object.
  void key(std::string_view name);
  void text(std::string_view value);
  void number(std::int64_t value);
  void flag(bool value);
  void null();
  // `value`, or null when it is empty.
  void textOrNull(std::string_view value);
  // A member of the open object: its key, then its value.
  void member(std::string_view name, std::string_view value) {
    key(name);
    text(value);
  }
  void member(std::string_view name, std::int64_t value) {
    key(name);
    number(value);
  }

 private:
  // Before a value: a comma and a new line unless it follows its key.
  void startValue();
  void open(char bracket);
  void close(char bracket);
  void newLine();
  void appendString(std::string_view value);

  std::string& out_;
  std::vector<std::size_t> members_;  // of each open object or array, outermost first
  bool afterKey_ = false;
};

}  // namespace QSK::Tools::DfwConfig
