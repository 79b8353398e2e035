/*
 * Checks the text made from a set of service attributes: which fields appear, in what order and
 * with which prefix. The first test calls the function directly, while the second goes through the
 * probe process to see the trace message as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/common/testing/utility_probe_runner.h"

namespace QSK::Framework::Remoting {
namespace {

// Each field has a value of its own, so two fields exchanged in the output would show.
ServiceAttributes allFields() {
  ServiceAttributes a;
  a.arch = "x86_64";
  a.kernel = "6.1";
  a.family = "linux";
  a.osType = "LINUX";
  a.numCPUs = "8";
  a.memSize = "16";
  a.memAvail = "12";
  a.load = "3";
  a.nodeClass = "bignode";
  a.appKey = "k1";
  a.callerPid = "4711";
  a.serviceTable = "main";
  return a;
}

TEST(ServiceAttributes, TextFormListsGivenFieldsInOutputOrder) {
  // Builds a changed copy in one expression, so that a table row names just the fields it sets.
  const auto with = [](auto change) {
    ServiceAttributes a;
    change(a);
    return a;
  };
  static const struct {
    const char* name;
    ServiceAttributes attributes;
    const char* text;
  } cases[] = {
      {"all empty", ServiceAttributes{}, ""},
      {"arch and load", with([](ServiceAttributes& a) {
         a.arch = "win64";
         a.load = "3";
       }),
       "sa.arch=win64,sa.load=3"},
      {"serviceTable first, without prefix", with([](ServiceAttributes& a) {
         // Set before serviceTable but expected after it: the order belongs to the text form, not
         // to the assignments.
         a.arch = "win64";
         a.serviceTable = "tbl";
       }),
       "serviceTable=tbl,sa.arch=win64"},
      {"only the last field", with([](ServiceAttributes& a) { a.callerPid = "12"; }),
       "sa.callerPid=12"},
      {"values copied unchanged", with([](ServiceAttributes& a) {
         // Commas, equals signs and blanks are neither quoted nor escaped, and a single blank
         // counts as a given value, since just empty fields are left out.
         a.nodeClass = "a,b=c d";
         a.appKey = " ";
       }),
       "sa.nodeClass=a,b=c d,sa.appKey= "},
      {"every field", allFields(),
       "serviceTable=main,sa.arch=x86_64,sa.kernel=6.1,sa.family=linux,sa.osType=LINUX,"
       "sa.numCPUs=8,sa.memSize=16,sa.memAvail=12,sa.load=3,sa.nodeClass=bignode,sa.appKey=k1,"
       "sa.callerPid=4711"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(service_attribute_to_string(c.attributes), c.text) << c.name;
  }
}

TEST(ServiceAttributes, TracesTheTextUnderUT) {
  // The second step leaves arch empty: the text is then empty too, but the call is still traced,
  // as "sa_string[]".
  const auto result = Testing::runProbe({"sa:win64", "sa:"}, {{"DEBUG_REMOTEBRIDGE", "UT:Nf:Np"}});
  EXPECT_EQ(QSK::Testing::splitLines(result.err),
            (std::vector<std::string>{"sa sa.arch=win64", "sa "}));
  EXPECT_EQ(Testing::messages(result.out),
            (std::vector<std::string>{"sa_string[sa.arch=win64]", "sa_string[]"}));
}

}  // namespace
}  // namespace QSK::Framework::Remoting
