/*
 * Sets up the process around a fuzz run and cuts the input into entries. Setup steps that cannot
 * be done end in fail(), so a target's callers have no error to handle. FrameworkHost keeps one
 * component host for its lifetime, which loads libraries and then hands out services by name.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/platform.h"
#include "qsk/services/standard_services.h"

namespace QSK::Fuzzing {

void fail(const std::string& what) {
  QSK::Platform::writeStandardError("fuzz check failed: " + what + "\n");
  std::abort();
}

void discard_standard_output() {
  if (std::freopen("/dev/null", "w", stdout) == nullptr) fail("cannot discard standard output");
}

void enable_trace(const std::string& codes) {
  if (!QSK::Platform::setEnvironmentVariable("DEBUG_REMOTEBRIDGE", codes)) {
    fail("cannot set DEBUG_REMOTEBRIDGE");
  }
}

// The views point into the bytes behind `text`, which must outlive the result. "a=1=2\n\nb" gives
// {a, "1=2"}, an entry with an empty name and value, and {b, ""}.
std::vector<NameValue> name_value_lines(std::string_view text) {
  std::vector<NameValue> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    const std::size_t equals = line.find('=');
    lines.push_back(equals == std::string_view::npos
                        ? NameValue{line, {}}
                        : NameValue{line.substr(0, equals), line.substr(equals + 1)});
    // Needed to end the loop: npos + 1 wraps to 0, so nothing would be removed from the text.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

ScratchFile::ScratchFile(const std::string& stem) {
  std::error_code error;
  const std::filesystem::path directory = std::filesystem::temp_directory_path(error);
  if (error) fail("no temporary directory: " + error.message());
  // Only the path is made here; the file appears with the first write().
  path_ = (directory / (stem + "." + std::to_string(QSK::Platform::processId()))).string();
}

ScratchFile::~ScratchFile() {
  std::error_code ignored;
  // The error_code overload does not throw, and a file that was never written is no error.
  std::filesystem::remove(path_, ignored);
}

void ScratchFile::write(std::string_view content) const {
  std::ofstream file(path_, std::ios::binary | std::ios::trunc);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Closing flushes the buffer, so the test after it also catches a write that fails only then.
  file.close();
  if (!file) fail("cannot write " + path_);
}

FrameworkHost::FrameworkHost() {
  QSK::Services::StandardServiceOptions options;
  options.messageDirectories = {QSK_FUZZ_MESSAGE_DIR};
  QSK::Services::registerStandardServices(host_, options);
}

void FrameworkHost::load_component(const std::string& path) {
  const QSKResult_22_9 loaded = host_.loadComponent(path);
  if (!loaded.ok()) fail("cannot load " + path + ": " + loaded.toString(0, 1));
}

QSKIService FrameworkHost::service_handle(const std::string& name) {
  QSKResult_22_9 result;
  QSKIService handle = host_.getService(name, "", result);
  if (!result.ok() || handle.isNull()) fail(name + " is not served: " + result.toString(0, 1));
  return handle;
}

}  // namespace QSK::Fuzzing
