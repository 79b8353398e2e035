// Bad inputs as table cases, and their checks through dfwconfig and
// in-process: each read gives a clear result (the text names the file),
// nothing crashes or hangs (every tool run is guarded), and in-process the
// next read on the same reader object still works.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/remoting/dfw/config/testing/reader_fixture.h"
#include "tests/hardening/hardening_support.h"
#include "tests/support/test_support.h"

namespace QSK::Testing::Hardening {

// Codes of the configuration manager's table "QSKConfigurationErrors".
inline constexpr std::int32_t kFileRefused = 2;
inline constexpr std::int32_t kSyntaxError = 3;

// U+FFFD in UTF-8: what stands for each byte that is not UTF-8.
inline constexpr const char* kReplacement = "\xEF\xBF\xBD";

// An NCC file whose node class "n" has the description `description`, so
// that the records tell which file was read.
std::string nccDescribing(const std::string& description);
// A document with the one leaf `leaf` holding `value`.
std::string withValue(const std::string& leaf, const std::string& value);

// What one field of one record must hold; `pointer` is a JSON pointer into
// the record ("/value", "/attributes/kernel").
struct Field {
  std::size_t record;
  const char* pointer;
  Json value;
};

// One bad input and what a read of it must give.
struct BadInput {
  const char* name;
  const char* command;  // the read: "rsm", "dsc", "sdc" or "ncc"
  // Puts the input into `dir`; returns the file name to read.
  std::string (*place)(const TempDir& dir);
  std::int32_t status;  // 0: the read succeeds
  const char* text;     // a part of the result's text form
  std::size_t records;  // appended by the read
  std::vector<Field> fields = {};
  std::vector<std::pair<std::string, std::string>> settings = {};  // framework environment
};

// Checks `outcome`, the JSON document of a read of `input` from `path`.
void expectOutcome(const BadInput& input, const std::string& path, const Json& outcome);

// Runs dfwconfig with `args` (behind `wrapper`, a command that runs the
// rest of its arguments), killed after `seconds`. The process environment's
// reader settings are kept out, as runTool does.
ProcessResult runToolGuarded(const std::vector<std::string>& args,
                             const std::vector<std::string>& wrapper = {},
                             int seconds = kGuardSeconds);
// Runs dfwconfig with `args` under the time guard and returns the document it
// printed, after checking that it exited with `exitCode` and wrote nothing to
// standard error (where diagnostics and sanitizer reports go).
Json toolJson(const std::vector<std::string>& args, int exitCode, const std::string& name,
              const std::vector<std::string>& wrapper = {});

// Each case through `dfwconfig --json <command> <file>` (--set for its
// settings).
void expectEachThroughTheTool(const std::vector<BadInput>& cases);

// Reader objects on the real services, with copies of the example files.
class BadInputFixture : public ReaderFixture {
 protected:
  // Copies the example files and reads each on a reader of its own.
  void readExamples();
  // The next read of `command` on `reader`, of its example file, reads as on
  // a reader of its own; read_rsm adds the services of earlier reads, which
  // the reader's service table keeps. REQUIRES: readExamples().
  void expectNextReadWorks(const ReaderHandle& reader, const std::string& command,
                           const std::string& after);
  // Each case on a new reader object (its settings in the framework
  // environment), then the next read on that reader. REQUIRES:
  // readExamples().
  void expectEachInProcess(const std::vector<BadInput>& cases);

  std::map<std::string, std::string> examplePaths_;  // by command

 private:
  TempDir examples_;
  std::map<std::string, Json> good_;  // by command
};

}  // namespace QSK::Testing::Hardening
