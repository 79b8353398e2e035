/*
 * Builds a single-threaded baseline and then holds concurrent reads against it. One reader first
 * reads each example file in turn, and its JSON documents become the expected values. Each thread
 * then works with a reader and a directory of its own, meets the others at a shared gate before
 * each read and stores its documents in its own slot. Comparison starts after the joins.
 */
#include "tests/hardening/concurrent_reads.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/hardening/hardening_support.h"
#include "tests/support/step_gate.h"
#include "tests/support/test_support.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing::Hardening {
namespace {

void copyExamples(const TempDir& dir) {
  for (const ExampleRead& read : kExampleReads) {
    dir.write(read.file, readFile(examplesDirectory() + "/" + read.file));
  }
}

Json outcome(QSK::Framework::Remoting::QSKIDfwConfigReaderInterface& reader, std::size_t read,
             const TempDir& dir) {
  Json document =
      readAsJson(reader, kExampleReads[read].command, dir.file(kExampleReads[read].file));
  // The path lies in a different temporary directory for each reader, so documents that kept it
  // would never compare equal.
  document.erase("file");
  return document;
}

}  // namespace

void ConcurrentReadsFixture::expectReadsAsOnOneThread(std::size_t threads, std::size_t steps,
                                                      Schedule schedule) {
  std::vector<Json> expected;
  {
    const TempDir dir;
    copyExamples(dir);
    ReaderHandle reader = makeReader();
    for (std::size_t read = 0; read < std::size(kExampleReads); ++read) {
      expected.push_back(outcome(*reader, read, dir));
      // A fatal failure returns from here before a thread exists, so a failed read never serves as
      // the expected value.
      ASSERT_EQ(expected.back()["result"]["status"], 0) << expected.back().dump();
    }
  }

  std::vector<std::unique_ptr<TempDir>> dirs;
  std::vector<ReaderHandle> readers;
  for (std::size_t t = 0; t < threads; ++t) {
    dirs.push_back(std::make_unique<TempDir>());
    copyExamples(*dirs.back());
    readers.push_back(makeReader());
  }
  // One inner vector per thread, sized up front: thread t appends to got[t] alone, so no lock is
  // needed.
  std::vector<std::vector<Json>> got(threads);
  StepGate step(threads);
  std::vector<std::thread> running;
  for (std::size_t t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      for (std::size_t s = 0; s < steps; ++s) {
        step.arriveAndWait();
        got[t].push_back(outcome(*readers[t], schedule(t, s), *dirs[t]));
      }
    });
  }
  for (std::thread& thread : running) thread.join();

  for (std::size_t t = 0; t < threads; ++t) {
    for (std::size_t s = 0; s < steps; ++s) {
      const std::size_t read = schedule(t, s);
      EXPECT_EQ(got[t][s], expected[read])
          << "thread " << t << ", step " << s << ": " << kExampleReads[read].command;
    }
  }
}

}  // namespace QSK::Testing::Hardening
