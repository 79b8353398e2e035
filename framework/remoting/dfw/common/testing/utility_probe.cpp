// utility_probe: runs the remoting utilities in a process of its own, so that
// a test chooses the environment that they evaluate once per process. Each
// argument is one step:
//   categories, format    the trace masks, in hexadecimal
//   trace:TEXT            a "UT" trace point with the message TEXT
//   pid                   get_process_id
//   mode                  get_remoting_mode
//   ip                    get_ip_version_and_address: code, version, address
//   ipversion             get_ip_version
//   host                  get_host_name
//   hostinfo              get_os_type, get_platform_name, get_num_cpus,
//                         get_total_memory_gb
//   platformhost          the platform's host-name query, uncached
//   rename:NAME           sets the host name; refused unless the namespace
//                         script of the tests set QSK_PROBE_PRIVATE_UTS
//   set:NAME=VALUE        sets an environment variable
//   sa:ARCH               service_attribute_to_string with only arch set
//   concurrent            16 threads released at once, each asking for the
//                         trace masks, the mode, the IP decision and the host
//                         name; prints the first answer and whether all agree
// Answers go to standard error, one line per step, so that standard output
// holds exactly what the utilities wrote. Exit status 0, 2 for a bad step,
// 3 when a step raised an exception.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/common/trace.h"
#include "platform/platform.h"
#include "tests/support/step_gate.h"

namespace probe {

using namespace QSK::Framework::Remoting;

void trace_message(const std::string& text) { DFW_TRACE(trace_category::UT, text); }

std::string ip_answer() {
  std::int32_t version = -1;
  std::string address = "unset";
  const std::int32_t code = get_ip_version_and_address(version, address);
  return std::to_string(code) + " " + std::to_string(version) + " " + address;
}

std::string hex(std::uint64_t value) {
  std::ostringstream text;
  text << "0x" << std::hex << value;
  return text.str();
}

// Everything that concurrent first callers must agree on.
std::string first_call_answers() {
  // The format mask is evaluated by the first category test: ask that first.
  std::string answers = hex(get_trace_categories());
  answers += " " + hex(get_trace_format());
  answers += " mode " + std::to_string(get_remoting_mode());
  try {
    answers += " ip " + ip_answer();
  } catch (const std::exception& error) {
    answers += std::string(" ip exception ") + error.what();
  }
  answers += " host " + get_host_name();
  return answers;
}

std::string concurrent_answers() {
  constexpr int kThreads = 16;
  std::vector<std::string> answers(kThreads);
  QSK::Testing::StepGate start(kThreads);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&answers, &start, i] {
      start.arriveAndWait();
      answers[i] = first_call_answers();
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& answer : answers) {
    if (answer != answers.front()) return "differ " + answer + " / " + answers.front();
  }
  return "equal " + answers.front();
}

bool starts_with(const std::string& text, const std::string& prefix, std::string& rest) {
  if (text.compare(0, prefix.size(), prefix) != 0) return false;
  rest = text.substr(prefix.size());
  return true;
}

// The answer line of one step; throws std::invalid_argument for a bad step.
std::string run_step(const std::string& step) {
  std::string rest;
  if (step == "categories") return step + " " + hex(get_trace_categories());
  if (step == "format") return step + " " + hex(get_trace_format());
  if (step == "pid") return step + " " + std::to_string(get_process_id());
  if (step == "mode") return step + " " + std::to_string(get_remoting_mode());
  if (step == "ip") return step + " " + ip_answer();
  if (step == "ipversion") return step + " " + std::to_string(get_ip_version());
  if (step == "host") return step + " " + get_host_name();
  if (step == "platformhost") return step + " " + QSK::Platform::hostName();
  if (step == "hostinfo") {
    return step + " " + get_os_type() + " " + get_platform_name() + " " +
           std::to_string(get_num_cpus()) + " " + std::to_string(get_total_memory_gb());
  }
  if (step == "concurrent") return step + " " + concurrent_answers();
  if (starts_with(step, "trace:", rest)) {
    trace_message(rest);
    return "trace";
  }
  if (starts_with(step, "sa:", rest)) {
    ServiceAttributes attributes;
    attributes.arch = rest;
    return "sa " + service_attribute_to_string(attributes);
  }
  if (starts_with(step, "rename:", rest)) {
    // Only where the test's namespace script says the host name is private.
    if (std::getenv("QSK_PROBE_PRIVATE_UTS") == nullptr) throw std::invalid_argument(step);
    std::ofstream("/proc/sys/kernel/hostname") << rest;
    return "rename " + rest;
  }
  if (starts_with(step, "set:", rest)) {
    const auto equals = rest.find('=');
    if (equals == std::string::npos) throw std::invalid_argument(step);
    QSK::Platform::setEnvironmentVariable(rest.substr(0, equals), rest.substr(equals + 1));
    return "set " + rest;
  }
  throw std::invalid_argument(step);
}

}  // namespace probe

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    try {
      std::cerr << probe::run_step(argv[i]) << std::endl;
    } catch (const std::invalid_argument& error) {
      std::cerr << "bad step: " << error.what() << std::endl;
      return 2;
    } catch (const std::exception& error) {
      std::cerr << "exception " << error.what() << std::endl;
      return 3;
    }
  }
  return 0;
}
