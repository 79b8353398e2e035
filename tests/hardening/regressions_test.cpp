// Faults that bad inputs and concurrent readers once showed: an entry name
// deeper than the stack, entry names that are not UTF-8, and two readers
// loading under one configuration name at the same time.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/hardening/bad_input_checks.h"
#include "tests/hardening/concurrent_reads.h"
#include "tests/hardening/hardening_support.h"
#include "tests/support/test_support.h"
#include "tests/tool/tool_runner.h"

namespace QSK::Testing::Hardening {
namespace {

// The dots of a name attribute count against the nesting limit as elements
// do. Without that, the group tree of a name of 100,000 components overflowed
// the stack, and the "rr" dump of such names grew with the square of their
// length. The deepest name allowed must still read, its tree taken apart
// without overflowing the stack.
std::string deepRsmName(int components) {
  std::string name = "RSM.local";
  for (int i = 3; i < components; ++i) name += ".a";
  return configuration("<e name=\"" + name + ".services\">svcDeep</e>\n");
}

const std::vector<BadInput>& deepNames() {
  static const std::vector<BadInput> cases = {
      {"an RSM entry name of 255 components, the most",
       "rsm",
       +[](const TempDir& d) { return d.write("RSM.xml", deepRsmName(255)); },
       0,
       "success",
       1,
       {{0, "/serviceName", "svcDeep"}, {0, "/attributes/kernel", ""}}},
      {"an RSM entry name of 256 components", "rsm",
       +[](const TempDir& d) { return d.write("RSM.xml", deepRsmName(256)); }, kSyntaxError,
       ":3:1: entry name nested deeper than 256 levels (each \".\" in a name attribute adds one)",
       0},
      {"an RSM entry name of 100,000 components", "rsm",
       +[](const TempDir& d) { return d.write("RSM.xml", deepRsmName(100000)); }, kSyntaxError,
       ":3:1: entry name nested deeper than 256 levels", 0},
  };
  return cases;
}

TEST(DeepRsmNamesThroughTheTool, AreBoundByTheNestingLimit) {
  expectEachThroughTheTool(deepNames());
}

class DeepRsmNamesInProcess : public BadInputFixture {};

// In a process of its own, which the overflow would end.
TEST_F(DeepRsmNamesInProcess, AreBoundByTheNestingLimitAndTheReaderGoes) {
  if (reranAsPrivateHost()) return;
  ASSERT_NO_FATAL_FAILURE(readExamples());
  expectEachInProcess(deepNames());
}

// Entry names that are not UTF-8 once lost their values with a success
// status (the listing and the lookups named them differently); such a file
// is not XML and is refused at the first bad byte.
const std::vector<BadInput>& nonUtf8Names() {
  static const std::vector<BadInput> cases = {
      {"an SDC variable", "sdc",
       +[](const TempDir& d) { return d.write("in.xml", withValue("v\xFF", "value")); },
       kSyntaxError, ":3:3: byte 0xFF is not part of a well-formed UTF-8 character", 0},
      {"a DSC entry", "dsc",
       +[](const TempDir& d) {
         return d.write("in.xml", withValue("s\xFF", "127.0.0.1!7001,127.0.0.1!7002"));
       },
       kSyntaxError, ":3:3: byte 0xFF is not part of a well-formed UTF-8 character", 0},
      {"an NCC node class", "ncc",
       +[](const TempDir& d) {
         return d.write("in.xml", configuration("<node_classes><n\xFF><description>d</description>"
                                                "</n\xFF></node_classes>\n"));
       },
       kSyntaxError, ":3:17: byte 0xFF is not part of a well-formed UTF-8 character", 3},
      {"an RSM execution type", "rsm",
       +[](const TempDir& d) {
         return d.write("in.xml", configuration("<RSM><local\xFF><services>svcA</services>"
                                                "</local\xFF></RSM>\n"));
       },
       kSyntaxError, ":3:12: byte 0xFF is not part of a well-formed UTF-8 character", 0},
  };
  return cases;
}

TEST(NonUtf8NamesThroughTheTool, AreRefusedAtTheirPlace) {
  if (reranAsPrivateHost()) return;
  expectEachThroughTheTool(nonUtf8Names());
}

class NonUtf8NamesInProcess : public BadInputFixture {};

TEST_F(NonUtf8NamesInProcess, AreRefusedAtTheirPlace) {
  if (reranAsPrivateHost()) return;
  ASSERT_NO_FATAL_FAILURE(readExamples());
  expectEachInProcess(nonUtf8Names());
}

// Separate reader objects that load under one configuration name at the same
// moment: one may drop the other's registration between that one's drop and
// getConfiguration, and both then get (and load into) the same configuration
// object. Under ThreadSanitizer that is a reported data race; elsewhere it
// may go unnoticed, give one reader the other's entries, or crash.
class SameNameOnSeparateReaders : public ConcurrentReadsFixture {};

TEST_F(SameNameOnSeparateReaders, ReadAsASingleThreadDoes) {
  if (reranAsPrivateHost()) return;
  constexpr std::size_t kReads = std::size(kExampleReads);
  expectReadsAsOnOneThread(8, 30 * kReads,
                           [](std::size_t, std::size_t step) { return step % kReads; });
}

}  // namespace
}  // namespace QSK::Testing::Hardening
