// The address handling of SD-server records on numeric addresses.
//
// Input: one byte choosing the IP version (0 to 3, so that the undetermined
// and an unknown version are covered), then the first host, "\n", and the
// second host. Records whose hosts are not both numeric addresses are
// skipped: the system resolver would take them to the network.
//
// Beyond not crashing: a record is accepted exactly when both addresses,
// after the loop-back swap, are of the process's version; an accepted record
// carries that version, keeps the text of every address that is not a
// loop-back address, shows loop-back addresses in the version's canonical
// text and names no host.
#include <boost/asio/ip/address.hpp>
#include <boost/system/error_code.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/remoting/dfw/config/address_resolution.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace ip = boost::asio::ip;
using QSK::Framework::Remoting::SDAddrInfo;

// The address in `host` as the system's parser reads it. The parser stops at
// a NUL, so a host holding one counts by its prefix: the resolver would read
// the same prefix, which is numeric, and ask nobody.
bool numeric_address(const std::string& host, ip::address& address) {
  boost::system::error_code error;
  address = ip::make_address(host.c_str(), error);
  return !error;
}

bool is_loop_back(const ip::address& address) {
  return address == QSK::Framework::Remoting::ipv4_loop_back() ||
         address == QSK::Framework::Remoting::ipv6_loop_back();
}

// The family (4 or 6) that `address` has for a process of `version`: a
// loop-back address takes the family of the version.
int family_for(const ip::address& address, std::int32_t version) {
  if (is_loop_back(address) && (version == 1 || version == 2)) return version == 1 ? 4 : 6;
  return address.is_v4() ? 4 : 6;
}

void check_host(const std::string& before, const ip::address& address, const std::string& after,
                std::int32_t version) {
  if (!is_loop_back(address)) {
    QSK_FUZZ_CHECK(after == before, "the address " << before << " became " << after);
    return;
  }
  const std::string& canonical = version == 1
                                     ? QSK::Framework::Remoting::ipv4_loop_back().to_string()
                                     : QSK::Framework::Remoting::ipv6_loop_back().to_string();
  QSK_FUZZ_CHECK(after == canonical, "the loop-back address " << before << " became " << after);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::int32_t version = data[0] % 4;
  const std::string_view hosts = QSK::Fuzzing::as_text(data + 1, size - 1);
  const std::size_t newline = hosts.find('\n');
  if (newline == std::string_view::npos) return 0;

  SDAddrInfo record;
  record.firstHost = hosts.substr(0, newline);
  record.secondHost = hosts.substr(newline + 1);
  ip::address first;
  ip::address second;
  if (!numeric_address(record.firstHost, first) || !numeric_address(record.secondHost, second)) {
    return 0;
  }
  const bool plain = record.firstHost.find('\0') == std::string::npos &&
                     record.secondHost.find('\0') == std::string::npos;
  const SDAddrInfo before = record;

  const bool accepted = QSK::Framework::Remoting::resolve_sd_addresses(record, version);
  // A host holding a NUL is no address and names nothing, so such a record
  // is refused.
  const bool expected = plain && (version == 1 || version == 2) &&
                        family_for(first, version) == (version == 1 ? 4 : 6) &&
                        family_for(second, version) == (version == 1 ? 4 : 6);
  QSK_FUZZ_CHECK(accepted == expected, "version " << version << ", hosts " << before.firstHost
                                                  << " and " << before.secondHost << ": "
                                                  << (accepted ? "accepted" : "refused"));
  QSK_FUZZ_CHECK(record.firstPort == before.firstPort && record.secondPort == before.secondPort,
                 "the ports changed");
  if (!accepted) return 0;
  QSK_FUZZ_CHECK(record.ipVersion == (version == 1 ? 4 : 6), "ipVersion " << record.ipVersion);
  QSK_FUZZ_CHECK(record.hostName.empty(), "hostName " << record.hostName);
  check_host(before.firstHost, first, record.firstHost, version);
  check_host(before.secondHost, second, record.secondHost, version);
  return 0;
}
