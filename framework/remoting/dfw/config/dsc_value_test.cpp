// The value parser and the text form on their own. What read_dsc makes of
// them (codes, error parameters, port numbers) is in dsc_reader_test.cpp;
// here: hosts that resolution would refuse, which read_dsc therefore never
// shows parsed, and the text form with every field filled.
#include "framework/remoting/dfw/config/dsc_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace QSK::Framework::Remoting {
namespace {

using namespace std::string_literals;

// Passes texts straight to the value functions, with no file, reader or address resolution in
// between. The tables cover splitting into hosts and ports, the strict port check, and the text
// form in its returning and appending variants. The strict check and the parser differ on purpose:
// parse_sd_value turns an empty port into 0, while is_port_number refuses it.
TEST(DscValueTest, HostsAreKeptByteForByteAndOtherFieldsUntouched) {
  static const struct {
    const char* name;
    // A std::string, because the row with a NUL needs its full length of 9 bytes; as a C string it
    // would end after the "a".
    std::string value;
    std::string firstHost;
    std::int32_t firstPort;
    std::string secondHost;
    std::int32_t secondPort;
  } cases[] = {
      {"blank after the comma", "a!1, b!2", "a", 1, " b", 2},
      {"blank before the bang", "a !1,b\t!2", "a ", 1, "b\t", 2},
      {"empty hosts and ports", "!,!", "", 0, "", 0},
      {"NUL inside a host", "a\0b!1,c!2"s, "a\0b"s, 1, "c", 2},
      {"bytes beyond ASCII", "h\xC3\xA9!1,\xFF!2", "h\xC3\xA9", 1, "\xFF", 2},
  };
  for (const auto& c : cases) {
    // Flag, hostName and ipVersion start with values other than their defaults, so that a parser
    // resetting them would be noticed.
    SDAddrInfo record{true, "name", 6, "", 0, "", 0};
    EXPECT_EQ(parse_sd_value(c.value, record), 0) << c.name;
    EXPECT_EQ(record.firstHost, c.firstHost) << c.name;
    EXPECT_EQ(record.firstPort, c.firstPort) << c.name;
    EXPECT_EQ(record.secondHost, c.secondHost) << c.name;
    EXPECT_EQ(record.secondPort, c.secondPort) << c.name;
    EXPECT_TRUE(record.flag) << c.name;
    EXPECT_EQ(record.hostName, "name") << c.name;
    EXPECT_EQ(record.ipVersion, 6) << c.name;
  }
}

// Records keep their hosts for as long as the caller keeps them: each takes
// no more room than its text.
TEST(DscValueTest, HostsTakeNoMoreRoomThanTheirText) {
  const std::string first = "2001:db8:0:0:1:2:3:4";            // beyond a string's inline buffer
  const std::string second = "host.of.a.long.domain.example";  // short of twice that
  SDAddrInfo record;
  ASSERT_EQ(parse_sd_value(first + "!1," + second + "!2", record), 0);
  EXPECT_EQ(record.firstHost, first);
  EXPECT_EQ(record.firstHost.capacity(), first.size());
  EXPECT_EQ(record.secondHost, second);
  EXPECT_EQ(record.secondHost.capacity(), second.size());
}

// The limit is on the number, not on the count of digits, so "007001" passes. "99999999999" is
// refused at its fifth digit, where 99999 exceeds 65535, long before the sum could overflow.
TEST(DscValueTest, PortNumbersAreWholeDecimalsFrom1To65535) {
  static const struct {
    const char* text;
    bool port;
  } cases[] = {
      {"7001", true}, {"1", true},      {"65535", true},        {"007001", true},
      {"0", false},   {"65536", false}, {"99999", false},       {"-1", false},
      {"+1", false},  {"70x1", false},  {" 7001", false},       {"7001 ", false},
      {"", false},    {"x", false},     {"99999999999", false}, {"\xD9\xA1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_port_number(c.text), c.port) << '"' << c.text << '"';
}

TEST(DscValueTest, TextFormShowsEveryFieldButTheFlag) {
  // The smallest port is written as a subtraction because 2147483648 does not fit an int before
  // the minus applies. Its 11 characters are the longest a 32-bit number can need.
  const SDAddrInfo record{true, "sd.example", 6, "::1", -2147483647 - 1, "fe80::1%2", 2147483647};
  const std::string expected = "::1!-2147483648,fe80::1%2!2147483647, 6, sd.example";
  EXPECT_EQ(sd_addr_text(record), expected);

  std::string text = "kept ";
  append_sd_addr_text(text, record);
  EXPECT_EQ(text, "kept " + expected);
}

}  // namespace
}  // namespace QSK::Framework::Remoting
