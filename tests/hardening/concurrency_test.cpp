// Concurrency, meant to run under ThreadSanitizer (the tsan preset), which
// turns any data race into a failure: 16 threads making the process's first
// calls of the once-per-process decisions at the same moment, and separate
// reader objects reading on separate threads. Both run as a private host in
// a fresh process: the first calls must be the process's first, and the IP
// decision must ask nothing of the network.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/common/trace.h"
#include "framework/remoting/dfw/config/testing/reader_fixture.h"
#include "framework/remoting/dfw/frame/logger_instance.h"
#include "qsk/type_code.h"
#include "tests/hardening/concurrent_reads.h"
#include "tests/hardening/hardening_support.h"
#include "tests/support/step_gate.h"
#include "tests/support/test_support.h"

namespace QSK::Testing::Hardening {
namespace {

using namespace QSK::Framework::Remoting;

constexpr int kFirstCallers = 16;
// Marks the line of the first callers' common answer in the child's
// standard error.
constexpr const char* kAnswerMark = "first calls answered: ";

// Everything a first caller learns, in one line: the trace masks, the
// remoting mode, the IP decision, the host name, the type codes of `reader`
// (by identity: the cache is process-wide) and the logger.
std::string firstCallAnswers(DfwConfigReader& reader) {
  std::ostringstream answers;
  // The format mask is the evaluated one only after a category test.
  answers << std::hex << "categories 0x" << get_trace_categories() << " format 0x"
          << get_trace_format() << std::dec;
  answers << " mode " << get_remoting_mode();
  try {
    std::int32_t version = -1;
    std::string address = "unset";
    const std::int32_t code = get_ip_version_and_address(version, address);
    answers << " ip " << code << " " << version << " " << address;
  } catch (const std::exception& error) {
    answers << " ip raised " << error.what();
  }
  answers << " host " << get_host_name();
  QSKSequence<QSKTypeCode_22_9> types;
  reader.getTypeCodes(types);
  answers << " types";
  for (const QSKTypeCode_22_9& type : types) {
    answers << " " << (type.isNull() ? std::string("null") : type.name()) << "@"
            << (type.isNull() ? nullptr : &type.name());
  }
  const QSK::Framework::Logger::QSKILoggerInterface* logger = acquire_logger();
  answers << " logger " << (logger == nullptr ? "none" : "obtained") << "@" << logger;
  return answers.str();
}

std::size_t count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

class FirstCalls : public ReaderFixture {};

// In the child: the burst itself; the answers must agree. In the parent: one
// child per case, whose answer and decision lines must be the case's.
TEST_F(FirstCalls, SixteenThreadsShareEveryDecision) {
  if (inPrivateHost()) {
    ReaderHandle readers[] = {makeReader(), makeReader()};
    const std::shared_ptr<ServiceInterposer> loggerRequests = interpose("QSK.Framework.Logger", 0);
    std::vector<std::string> answers(kFirstCallers);
    StepGate start(kFirstCallers);
    std::vector<std::thread> threads;
    for (int i = 0; i < kFirstCallers; ++i) {
      threads.emplace_back([&, i] {
        start.arriveAndWait();
        answers[i] = firstCallAnswers(object(readers[i % 2]));
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (int i = 1; i < kFirstCallers; ++i) EXPECT_EQ(answers[i], answers[0]) << "thread " << i;
    EXPECT_EQ(loggerRequests->requests, 1) << "the logger is obtained once";
    std::cerr << kAnswerMark << answers[0] << std::endl;
    return;
  }

  std::string reason;
  if (!privateHostsUsable(reason)) GTEST_SKIP() << reason;
  static const struct {
    const char* name;
    std::string hosts;
    std::map<std::string, std::optional<std::string>> environment;
    std::string decision;  // the answer up to the type codes
    // Trace lines (each a blank and the message) and how often each appears.
    std::vector<std::pair<std::string, std::size_t>> lines;
  } cases[] = {
      {"multi-node with one live address",
       "192.0.2.10 qsk-private-host\n",
       {{"QSK_REMOTING_MODE", "multi_nodes"}, {"DEBUG_REMOTEBRIDGE", "UT:Nf:Np"}},
       "categories 0x4000000000000010 format 0x12 mode 1 ip 0 1 192.0.2.10 host qsk-private-host",
       {{" QSK_REMOTING_MODE=multi_nodes. Setting mode to multi_nodes", 1},
        {" Returning remoting_mode=1", kFirstCallers},
        {" Start figuring out my IP address", 1},
        {" Using 192.0.2.10 as my IP address", 1}}},
      {"single node, nothing traced",
       "192.0.2.10 qsk-private-host\n2001:db8::10 qsk-private-host\n",
       {},
       "categories 0x4000000000000000 format 0x0 mode 0 ip 0 1 127.0.0.1 host qsk-private-host",
       {}},
      // A failed decision is made again by every caller, and each gets it.
      {"a decision that fails",
       "192.0.2.10 qsk-private-host\n192.0.2.11 qsk-private-host\n",
       {{"QSK_REMOTING_MODE", "multi_nodes"}, {"DEBUG_REMOTEBRIDGE", "UT:Nf:Np"}},
       "categories 0x4000000000000010 format 0x12 mode 1 ip -3 0  host qsk-private-host",
       {{" Start figuring out my IP address", kFirstCallers},
        {" Error! PREFERRED_ADDR not set. Application cannot proceed", kFirstCallers}}},
  };
  for (const auto& c : cases) {
    ProcessOptions options;
    options.environment = c.environment;
    for (const char* variable : {"DEBUG_REMOTEBRIDGE", "QSK_REMOTING_MODE", "PREFERRED_ADDR"}) {
      options.environment.try_emplace(variable, std::nullopt);
    }
    PrivateHost host;
    host.hosts = c.hosts;
    const ProcessResult child = runSelfAsPrivateHost(host, options);
    ASSERT_EQ(child.exitCode, 0) << c.name << "\n" << describe(child);
    const std::size_t mark = child.err.find(kAnswerMark);
    ASSERT_NE(mark, std::string::npos) << c.name << "\n" << describe(child);
    const std::string answer = child.err.substr(mark + std::string(kAnswerMark).size());
    EXPECT_EQ(answer.substr(0, c.decision.size()), c.decision) << c.name;
    EXPECT_NE(answer.find(" logger obtained@"), std::string::npos) << c.name << ": " << answer;
    const std::vector<std::string> out = splitLines(child.out);
    for (const auto& [line, times] : c.lines) {
      EXPECT_EQ(count(out, line), times) << c.name << ": [" << line << "]";
    }
  }
}

class SeparateReaders : public ConcurrentReadsFixture {};

// The configuration manager registers one configuration per name, so loads
// under one name must not overlap: at every step the four threads run
// different reads (thread t the reads rotated by t).
TEST_F(SeparateReaders, ReadTheirOwnFilesAsASingleThreadDoes) {
  if (reranAsPrivateHost()) return;
  constexpr std::size_t kReads = std::size(kExampleReads);
  expectReadsAsOnOneThread(kReads, 3 * kReads, [](std::size_t thread, std::size_t step) {
    return (thread + step) % kReads;
  });
}

}  // namespace
}  // namespace QSK::Testing::Hardening
