// One DSC value as read_dsc handles it: stripped with the kernel's strip,
// parsed into a record, and, when both hosts are numeric addresses, made
// addresses of the process's IP version.
//
// Input: one byte choosing the IP version (0 to 3, so that the undetermined
// and an unknown version are covered), then the value's text. Records whose
// hosts are not both numeric addresses are not resolved: the system
// resolver would take them to the network.
//
// Beyond not crashing: a value parses exactly when it holds exactly one ","
// and each half exactly one "!" (else 110 or 111, in that order); the hosts
// are the texts before the "!"s and the ports what atoi gives, 0 outside
// int; the address part of a record's text form, before and after
// resolution, reads back as the same hosts and ports. A numeric record is
// accepted exactly when both addresses, after the loop-back swap, are of the
// process's version; an accepted record carries that version, keeps the text
// of every address that is not a loop-back address, shows loop-back
// addresses in the version's canonical text and names no host; the ports
// are never touched.
#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <boost/system/error_code.hpp>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "framework/remoting/dfw/config/address_resolution.h"
#include "framework/remoting/dfw/config/dfwconfigreader_errors.h"
#include "framework/remoting/dfw/config/dsc_value.h"
#include "fuzz/fuzz_support.h"
#include "qsk/string_utility.h"

namespace {

namespace ip = boost::asio::ip;
using QSK::Framework::Remoting::parse_sd_value;
using QSK::Framework::Remoting::sd_addr_text;
using QSK::Framework::Remoting::SDAddrInfo;

const QSK::StringUtility::BaseStringUtility& strings() {
  return QSK::StringUtility::baseStringUtilityInstance_22_9();
}

// The code that the value's shape calls for.
std::int32_t expected_code(std::string_view value) {
  if (std::count(value.begin(), value.end(), ',') != 1) {
    return QSK::Framework::Remoting::kDscNotTwoAddresses;
  }
  const std::size_t comma = value.find(',');
  const std::string_view first = value.substr(0, comma);
  const std::string_view second = value.substr(comma + 1);
  if (std::count(first.begin(), first.end(), '!') != 1 ||
      std::count(second.begin(), second.end(), '!') != 1) {
    return QSK::Framework::Remoting::kDscBadAddress;
  }
  return 0;
}

// atoi's reading of `text` (up to a NUL, as atoi sees a C string), by way of
// strtoll, which reports a number beyond its range; 0 outside int.
std::int32_t expected_port(std::string_view text) {
  const std::string port(text);
  errno = 0;
  const long long value = std::strtoll(port.c_str(), nullptr, 10);
  if (errno == ERANGE || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return 0;
  }
  return static_cast<std::int32_t>(value);
}

void check_parsed(std::string_view value, const SDAddrInfo& record) {
  const std::size_t comma = value.find(',');
  const std::string_view first = value.substr(0, comma);
  const std::string_view second = value.substr(comma + 1);
  const std::size_t firstBang = first.find('!');
  const std::size_t secondBang = second.find('!');
  QSK_FUZZ_CHECK(record.firstHost == first.substr(0, firstBang), "first host " << record.firstHost);
  QSK_FUZZ_CHECK(record.secondHost == second.substr(0, secondBang),
                 "second host " << record.secondHost);
  QSK_FUZZ_CHECK(record.firstPort == expected_port(first.substr(firstBang + 1)),
                 "first port " << record.firstPort);
  QSK_FUZZ_CHECK(record.secondPort == expected_port(second.substr(secondBang + 1)),
                 "second port " << record.secondPort);
}

// The text form without its ", ipVersion, hostName" tail is a value again,
// for every record whose hosts hold no "," or "!" and no leading blank:
// those of a parsed value (and the numeric texts resolution puts in).
void check_round_trip(const SDAddrInfo& record) {
  std::string text = sd_addr_text(record);
  const std::string tail = ", " + std::to_string(record.ipVersion) + ", " + record.hostName;
  QSK_FUZZ_CHECK(text.ends_with(tail), "text form " << text);
  text.resize(text.size() - tail.size());
  strings().strip(text);
  SDAddrInfo again;
  const std::int32_t code = parse_sd_value(text, again);
  QSK_FUZZ_CHECK(code == 0, "the text form " << text << " gives " << code);
  QSK_FUZZ_CHECK(again.firstHost == record.firstHost && again.secondHost == record.secondHost &&
                     again.firstPort == record.firstPort && again.secondPort == record.secondPort,
                 "the text form " << text << " reads back as " << sd_addr_text(again));
}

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

void check_resolution(SDAddrInfo record, std::int32_t version) {
  ip::address first;
  ip::address second;
  if (!numeric_address(record.firstHost, first) || !numeric_address(record.secondHost, second)) {
    return;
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
  if (!accepted) return;
  QSK_FUZZ_CHECK(record.ipVersion == (version == 1 ? 4 : 6), "ipVersion " << record.ipVersion);
  QSK_FUZZ_CHECK(record.hostName.empty(), "hostName " << record.hostName);
  check_host(before.firstHost, first, record.firstHost, version);
  check_host(before.secondHost, second, record.secondHost, version);
  check_round_trip(record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::int32_t version = data[0] % 4;
  std::string value(QSK::Fuzzing::as_text(data + 1, size - 1));
  strings().strip(value);

  SDAddrInfo record;
  const std::int32_t code = parse_sd_value(value, record);
  QSK_FUZZ_CHECK(code == expected_code(value), "the value " << value << " gives " << code);
  if (code != 0) return 0;
  QSK_FUZZ_CHECK(!record.flag && record.hostName.empty() && record.ipVersion == 0,
                 "fields beside the hosts and ports changed");
  check_parsed(value, record);
  check_round_trip(record);
  check_resolution(record, version);
  return 0;
}
