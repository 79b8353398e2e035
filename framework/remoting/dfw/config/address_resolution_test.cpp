/*
 * Checks how numeric hosts are brought to one IP version, from the small parts up: the two
 * loop-back constants, the mapping of one address, then records with two hosts. The tables compare
 * exact text, so they pin down the spelling of a result as well as its value. Each row of the
 * record table fills a fresh record, so rows do not affect one another. The last test uses hosts
 * that hold a NUL and checks that a refused value is handed back as it was given.
 */
#include "framework/remoting/dfw/config/address_resolution.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>
#include <string>

// Numeric addresses only: host names go to the system resolver and are
// tested end to end in a private namespace (tests/tool/dsc_test.cpp).

namespace QSK::Framework::Remoting {
namespace {

using boost::asio::ip::make_address;

TEST(AddressResolutionTest, LoopBackConstants) {
  EXPECT_TRUE(ipv4_loop_back().is_v4());
  EXPECT_EQ(ipv4_loop_back().to_string(), "127.0.0.1");
  EXPECT_TRUE(ipv6_loop_back().is_v6());
  EXPECT_EQ(ipv6_loop_back().to_string(), "::1");
}

TEST(AddressResolutionTest, MapLoopBack) {
  static const struct {
    const char* name;
    const char* address;
    std::int32_t version;
    const char* expected;
  } cases[] = {
      {"v6 loop-back to v4", "::1", 1, "127.0.0.1"},
      {"v4 loop-back to v6", "127.0.0.1", 2, "::1"},
      {"full v6 loop-back to v4", "0:0:0:0:0:0:0:1", 1, "127.0.0.1"},
      {"matching v4 loop-back kept", "127.0.0.1", 1, "127.0.0.1"},
      {"matching v6 loop-back kept", "::1", 2, "::1"},
      {"undetermined version keeps v6", "::1", 0, "::1"},
      {"undetermined version keeps v4", "127.0.0.1", 0, "127.0.0.1"},
      {"not the loop-back address", "127.0.0.2", 2, "127.0.0.2"},
      {"scoped ::1 is not the loop-back", "::1%1", 1, "::1%1"},
      {"live address kept", "2001:db8::1", 1, "2001:db8::1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(map_loop_back(make_address(c.address), c.version).to_string(), c.expected) << c.name;
  }
}

TEST(AddressResolutionTest, ResolveNumericAddresses) {
  static const struct {
    const char* name;
    const char* first;
    const char* second;
    std::int32_t version;
    bool usable;
    const char* expectedFirst;
    const char* expectedSecond;
    std::int32_t expectedIpVersion;
  } cases[] = {
      {"loop-backs to v6", "127.0.0.1", "::1", 2, true, "::1", "::1", 6},
      {"loop-backs to v4", "127.0.0.1", "::1", 1, true, "127.0.0.1", "127.0.0.1", 4},
      {"full v6 loop-back, v6", "0:0:0:0:0:0:0:1", "::1", 2, true, "::1", "::1", 6},
      {"full v6 loop-back, v4", "0:0:0:0:0:0:0:1", "127.0.0.1", 1, true, "127.0.0.1", "127.0.0.1",
       4},
      {"two v4 addresses kept as written", "10.1.2.3", "192.0.2.7", 1, true, "10.1.2.3",
       "192.0.2.7", 4},
      {"v6 text kept as written", "2001:DB8:0:0::1", "2001:db8::2", 2, true, "2001:DB8:0:0::1",
       "2001:db8::2", 6},
      {"scoped link-local kept", "fe80::1%1", "fe80::2%1", 2, true, "fe80::1%1", "fe80::2%1", 6},
      {"scoped ::1 not mapped", "::1%1", "::1", 2, true, "::1%1", "::1", 6},
      {"scoped ::1 is v6 under v4", "::1%1", "127.0.0.1", 1, false, "::1%1", "127.0.0.1", 0},
      {"127.0.0.2 is live v4 under v6", "127.0.0.2", "::1", 2, false, "127.0.0.2", "::1", 0},
      {"v4 under v6", "10.1.2.3", "10.1.2.4", 2, false, "10.1.2.3", "10.1.2.4", 0},
      {"v6 under v4", "2001:db8::1", "2001:db8::2", 1, false, "2001:db8::1", "2001:db8::2", 0},
      {"mixed families, v4", "10.1.2.3", "2001:db8::1", 1, false, "10.1.2.3", "2001:db8::1", 0},
      {"mixed families, v6", "2001:db8::1", "10.1.2.3", 2, false, "2001:db8::1", "10.1.2.3", 0},
      // The first host is already rewritten when the second one fails.
      {"partly changed", "127.0.0.1", "10.1.2.3", 2, false, "::1", "10.1.2.3", 0},
      {"undetermined version", "10.1.2.3", "10.1.2.4", 0, false, "10.1.2.3", "10.1.2.4", 0},
      {"loop-backs, undetermined version", "127.0.0.1", "::1", 0, false, "127.0.0.1", "::1", 0},
  };
  for (const auto& c : cases) {
    SDAddrInfo record;
    record.firstHost = c.first;
    // The two ports differ, so the checks below would also notice an exchange of ports.
    record.firstPort = 7001;
    record.secondHost = c.second;
    record.secondPort = 7002;
    // Starts at a value that no row expects, so a row passes only when resolve_sd_addresses itself
    // writes ipVersion: 4 or 6 for a usable record, 0 for a refused one.
    record.ipVersion = -1;
    EXPECT_EQ(resolve_sd_addresses(record, c.version), c.usable) << c.name;
    EXPECT_EQ(record.firstHost, c.expectedFirst) << c.name;
    EXPECT_EQ(record.secondHost, c.expectedSecond) << c.name;
    EXPECT_EQ(record.ipVersion, c.expectedIpVersion) << c.name;
    // No row holds a host name, so hostName must stay empty for usable and refused records alike.
    EXPECT_EQ(record.hostName, "") << c.name;
    EXPECT_EQ(record.firstPort, 7001) << c.name;
    EXPECT_EQ(record.secondPort, 7002) << c.name;
    // The test does not set flag, so this relies on a fresh SDAddrInfo having it false and on the
    // call leaving it alone.
    EXPECT_FALSE(record.flag) << c.name;
  }
}

// The parser and the resolver read C strings, which would cut a host at an
// embedded NUL and take the rest for a valid address or name.
TEST(AddressResolutionTest, HostWithEmbeddedNulIsRejected) {
  // The explicit length keeps the text behind the NUL: nine characters, the NUL and five more make
  // 15. Built from the bare literal, the string would end at the NUL and be a plain valid address.
  const std::string withNul("127.0.0.1\0.evil", 15);

  SDAddrInfo first;
  first.firstHost = withNul;
  first.secondHost = "127.0.0.1";
  EXPECT_FALSE(resolve_sd_addresses(first, 1));
  EXPECT_EQ(first.firstHost, withNul);
  EXPECT_EQ(first.hostName, "") << "the second host is not looked at";

  SDAddrInfo second;
  second.firstHost = "127.0.0.1";
  second.secondHost = withNul;
  EXPECT_FALSE(resolve_sd_addresses(second, 1));
  EXPECT_EQ(second.secondHost, withNul);
  EXPECT_EQ(second.hostName, withNul) << "the name as written is recorded before resolving";

  std::string name("localhost\0x", 11);
  // Preset to an address that is not a loop-back, so the check below can tell an untouched value
  // from a resolved localhost.
  boost::asio::ip::address address = make_address("192.0.2.1");
  EXPECT_FALSE(resolve_host_name(name, 1, address));
  EXPECT_EQ(name, std::string("localhost\0x", 11));
  EXPECT_EQ(address.to_string(), "192.0.2.1");
}

}  // namespace
}  // namespace QSK::Framework::Remoting
