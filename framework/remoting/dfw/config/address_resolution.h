// Resolution of SD-server addresses to numeric addresses of the process's IP
// version. Stateless apart from the two loop-back constants; safe on any
// thread.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <cstdint>
#include <string>

#include "framework/remoting/dfw/generated/dfwconfigreader_types.h"

namespace QSK::Framework::Remoting {

// 127.0.0.1 and ::1, built when the component is loaded.
const boost::asio::ip::address& ipv4_loop_back();
const boost::asio::ip::address& ipv6_loop_back();

// Makes both hosts of `record` numeric addresses of `version` (1 IPv4, 2 IPv6)
// and sets its ipVersion (4 or 6). Host names are resolved, loop-back
// addresses become the loop-back address of `version` (in canonical text),
// other numeric addresses keep their text; when the second host is a name,
// hostName gets it as written. False when the record cannot be used (a name
// that does not resolve to `version`, an address of another family, version
// 0); the record may then be partly changed. Never raises a resolver error.
bool resolve_sd_addresses(SDAddrInfo& record, std::int32_t version);
// Why `host`, as the file writes it, cannot be made an address of `version`,
// for people: an address of the other IP version, a scoped address, a name
// that does not resolve or resolves only to the other version; empty when it
// can. Resolves a name again; never raises a resolver error.
std::string why_unresolvable(const std::string& host, std::int32_t version);
// Resolves the name `host` with the system resolver (either family, TCP).
// On success `host` is the text of the first answer of `version` and
// `address` that answer. False, with both unchanged, when the name does not
// resolve, has no answer of `version` or holds a NUL; resolver errors are
// caught here.
bool resolve_host_name(std::string& host, std::int32_t version, boost::asio::ip::address& address);
// The loop-back address of `version` for a loop-back address of the other
// version; any other address unchanged.
boost::asio::ip::address map_loop_back(const boost::asio::ip::address& address,
                                       std::int32_t version);

}  // namespace QSK::Framework::Remoting
