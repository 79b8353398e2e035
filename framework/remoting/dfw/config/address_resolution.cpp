#include "framework/remoting/dfw/config/address_resolution.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>
#include <boost/system/system_error.hpp>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/common/record_text.h"

namespace QSK::Framework::Remoting {

namespace {

namespace ip = boost::asio::ip;

const ip::address kIpv4LoopBack = ip::make_address("127.0.0.1");
const ip::address kIpv6LoopBack = ip::make_address("::1");
// Their text forms, kept so that mapping a host costs no formatting.
const std::string kIpv4LoopBackText = kIpv4LoopBack.to_string();
const std::string kIpv6LoopBackText = kIpv6LoopBack.to_string();

// The parser and the resolver read C strings: a host with an embedded NUL
// would be taken for its prefix, so it is neither an address nor a name.
bool has_embedded_nul(const std::string& host) { return host.find('\0') != std::string::npos; }

// The numeric address in `host`, if it is one. The error-code form of the
// parser, so that host names cost no exception on the way to the resolver.
// make_address tries the IPv6 form first and falls back to make_address_v4;
// an IPv6 text always holds a ":", so a host without one goes to the IPv4
// parser at once: the same addresses, without a failed IPv6 parse each.
bool parse_address(const std::string& host, ip::address& address) {
  if (has_embedded_nul(host)) return false;
  boost::system::error_code ec;
  if (host.find(':') == std::string::npos) {
    address = ip::make_address_v4(host, ec);
  } else {
    address = ip::make_address(host, ec);
  }
  return !ec;
}

bool matches_version(const ip::address& address, std::int32_t version) {
  return (address.is_v4() && version == kIpVersion4) || (address.is_v6() && version == kIpVersion6);
}

// One host of a record: a numeric address as written, else the name's
// address of `version` (the name, as written, copied to `name` when given);
// a loop-back address becomes the one of `version`, in its canonical text.
bool resolve_host(std::string& host, std::int32_t version, ip::address& address,
                  std::string* name) {
  if (!parse_address(host, address)) {
    if (name != nullptr) assign_record_text(*name, host);
    if (!resolve_host_name(host, version, address)) return false;
  }
  if (address == kIpv4LoopBack || address == kIpv6LoopBack) {
    address = map_loop_back(address, version);
    host = address == kIpv4LoopBack ? kIpv4LoopBackText : kIpv6LoopBackText;
  }
  return true;
}

}  // namespace

const ip::address& ipv4_loop_back() { return kIpv4LoopBack; }
const ip::address& ipv6_loop_back() { return kIpv6LoopBack; }

bool resolve_sd_addresses(SDAddrInfo& record, std::int32_t version) {
  ip::address first;
  if (!resolve_host(record.firstHost, version, first, nullptr)) return false;
  // Only the second host's name is recorded.
  ip::address second;
  if (!resolve_host(record.secondHost, version, second, &record.hostName)) return false;

  record.ipVersion = 0;
  if (first.is_v4() && second.is_v4() && version == kIpVersion4) {
    record.ipVersion = 4;
    return true;
  }
  if (first.is_v6() && second.is_v6() && version == kIpVersion6) {
    record.ipVersion = 6;
    return true;
  }
  return false;
}

bool resolve_host_name(std::string& host, std::int32_t version, ip::address& address) {
  if (has_embedded_nul(host)) return false;
  try {
    boost::asio::io_context context;
    ip::tcp::resolver resolver(context);
    for (const auto& entry : resolver.resolve(host, "")) {
      const ip::address candidate = entry.endpoint().address();
      if (matches_version(candidate, version)) {
        address = candidate;
        host = candidate.to_string();
        return true;
      }
    }
    return false;
  } catch (const boost::system::system_error&) {
    // A name that does not resolve is a bad record, not a failure of the read.
    return false;
  }
}

std::string why_unresolvable(const std::string& host, std::int32_t version) {
  const auto version_name = [](std::int32_t v) { return v == kIpVersion4 ? "IPv4" : "IPv6"; };
  if (version != kIpVersion4 && version != kIpVersion6) {
    return "this host has no IP version in use";
  }
  const std::string quoted = "\"" + host + "\"";
  if (has_embedded_nul(host)) return quoted + " holds a NUL character";
  const std::string in_use = std::string(", and the IP version in use is ") + version_name(version);
  ip::address address;
  if (parse_address(host, address)) {
    if (matches_version(map_loop_back(address, version), version)) return {};
    return quoted + " is an " + version_name(address.is_v4() ? kIpVersion4 : kIpVersion6) +
           " address" + in_use;
  }
  if (host.find('%') != std::string::npos) {
    return quoted + " is a scoped address (a zone after \"%\"), which the IP version in use (" +
           version_name(version) + ") does not take";
  }
  bool v4 = false;
  bool v6 = false;
  try {
    boost::asio::io_context context;
    ip::tcp::resolver resolver(context);
    for (const auto& entry : resolver.resolve(host, "")) {
      v4 = v4 || entry.endpoint().address().is_v4();
      v6 = v6 || entry.endpoint().address().is_v6();
    }
  } catch (const boost::system::system_error&) {
  }
  if (!v4 && !v6) return "host name " + quoted + " does not resolve";
  if ((version == kIpVersion4 && !v4) || (version == kIpVersion6 && !v6)) {
    return "host name " + quoted + " resolves only to " + (v4 ? "IPv4" : "IPv6") + " addresses" +
           in_use;
  }
  return {};
}

ip::address map_loop_back(const ip::address& address, std::int32_t version) {
  if (address == kIpv6LoopBack && version == kIpVersion4) return kIpv4LoopBack;
  if (address == kIpv4LoopBack && version == kIpVersion6) return kIpv6LoopBack;
  return address;
}

}  // namespace QSK::Framework::Remoting
