// Resolution of SD-server addresses to numeric addresses of the process's IP
// version. Stateless apart from the two loop-back constants; safe on any
// thread.
#pragma once

#include <cstdint>
#include <string>

#include <boost/asio/ip/address.hpp>

#include "framework/remoting/dfw/generated/dfwconfigreader_types.h"

namespace QSK::Framework::Remoting {

// 127.0.0.1 and ::1, built when the component is loaded.
const boost::asio::ip::address& ipv4_loop_back();
const boost::asio::ip::address& ipv6_loop_back();

// Makes both hosts of `record` numeric addresses of `version` (1 IPv4, 2 IPv6)
// and sets its ipVersion; false when the record cannot be used (it may then
// be partly changed).
bool resolve_sd_addresses(SDAddrInfo& record, std::int32_t version);
// Resolves `host` by name; on success `host` is the text of the first
// address of `version` and `address` that address.
bool resolve_host_name(std::string& host, std::int32_t version,
                       boost::asio::ip::address& address);
// The loop-back address of `version` for a loop-back address of the other
// version; any other address unchanged.
boost::asio::ip::address map_loop_back(const boost::asio::ip::address& address,
                                       std::int32_t version);

}  // namespace QSK::Framework::Remoting
