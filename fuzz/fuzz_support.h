// What the fuzz targets share: failing a run with a message, a framework
// host with the standard services, a scratch file per process, and the
// "name=value" line input of the entry-name targets.
//
// Each target is one process that runs its inputs one after another on one
// thread; nothing here is thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "qsk/component_host.h"
#include "qsk/result.h"
#include "qsk/smart_pointer.h"

namespace QSK::Fuzzing {

// Writes "fuzz check failed: " and `what` to standard error and aborts, so
// that libFuzzer keeps the input as a crash.
[[noreturn]] void fail(const std::string& what);

// Fails the run with the streamed message when `condition` is false.
#define QSK_FUZZ_CHECK(condition, message)                \
  do {                                                    \
    if (!(condition)) {                                   \
      std::ostringstream qsk_fuzz_message_;               \
      qsk_fuzz_message_ << #condition << ": " << message; \
      ::QSK::Fuzzing::fail(qsk_fuzz_message_.str());      \
    }                                                     \
  } while (0)

// Sends standard output (trace lines and dumps) to the null device; libFuzzer
// reports on standard error.
void discard_standard_output();
// Sets DEBUG_REMOTEBRIDGE to `codes`. REQUIRES: no trace category has been
// asked yet (the masks are evaluated once per process).
void enable_trace(const std::string& codes);

// The input as text.
inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// One entry of an entry-name target: a line "name=value" (split at the first
// "="; a line without "=" is a name with an empty value).
struct NameValue {
  std::string_view name;
  std::string_view value;
};
// The lines of `text` (separated by "\n"), in order; an empty last line is
// not an entry.
std::vector<NameValue> name_value_lines(std::string_view text);

// A file of this process in the temporary directory, removed when the object
// goes. Its path holds the process id, so that parallel workers do not share
// it.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& stem);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Replaces the file's content with `content`; fails the run when it cannot.
  void write(std::string_view content) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The process's kernel with the standard framework services (message tables
// from the source tree). REQUIRES: one per process.
class FrameworkHost {
 public:
  FrameworkHost();

  // Loads the component library at `path`; fails the run when it cannot.
  void load_component(const std::string& path);
  // The service `name` narrowed to I (one reference, the caller's); fails
  // the run when it is not served.
  template <typename I>
  QSKSmartPointer<I> service(const std::string& name) {
    return narrow<I>(service_handle(name));
  }

 private:
  QSKIService service_handle(const std::string& name);

  QSK::Kernel::ComponentHost host_;
};

}  // namespace QSK::Fuzzing
