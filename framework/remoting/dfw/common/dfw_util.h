// The remoting utilities: remoting mode, IP version and local address, host
// information and the text form of service attributes. Free functions of the
// namespace QSK::Framework::Remoting; the trace facility is in trace.h.
//
// Thread safety: every function may be called from any thread. The cached
// decisions (mode, IP version and address, host name) are made under a lock,
// so concurrent first callers share one decision.
#pragma once

#include <cstdint>
#include <string>

#include "framework/remoting/dfw/generated/dfwconfigreader_types.h"

namespace QSK::Framework::Remoting {

// ---- remoting mode (QSK_REMOTING_MODE)

inline constexpr std::int32_t kSingleNode = 0;
inline constexpr std::int32_t kMultiNodes = 1;

// 0 single_node or 1 multi_nodes, decided once per process from
// QSK_REMOTING_MODE ("multi_nodes" exactly gives 1, anything else 0;
// concurrent first callers all get the same decision). Never fails; says what
// it decided in "UT" trace lines.
std::int32_t get_remoting_mode();

// ---- IP version and local address (PREFERRED_ADDR)

inline constexpr std::int32_t kIpVersionUnknown = 0;
inline constexpr std::int32_t kIpVersion4 = 1;
inline constexpr std::int32_t kIpVersion6 = 2;

// The failures of get_ip_version_and_address.
// Resolving the host name or handling its addresses raised a system error,
// or any other exception.
inline constexpr std::int32_t kIpSystemError = -1;
inline constexpr std::int32_t kIpUnknownException = -2;
// Several live addresses of the chosen version, and PREFERRED_ADDR is unset
// or empty, or names none of them.
inline constexpr std::int32_t kIpPreferredAddrUnset = -3;
inline constexpr std::int32_t kIpPreferredAddrUnmatched = -4;
// No address at all, not even a loop-back one.
inline constexpr std::int32_t kIpNoUsableAddress = -5;

// Decides once per process which IP version (1 IPv4, 2 IPv6) the process
// speaks and which local address it announces. Returns 0 with both
// out-parameters set, or one of the failures above with `version` 0 and
// `address` empty; a failure is decided again at the next call. Concurrent
// first callers are serialised; nobody sees a version without its address.
// A decision that is made now says why in "UT" trace lines; a cached one
// traces nothing. A failed host-name query raises boost::system::system_error (the cache stays
// undetermined, the out-parameters 0 and empty).
std::int32_t get_ip_version_and_address(std::int32_t& version, std::string& address);
// The version of get_ip_version_and_address, 0 after any failure (with a
// "UT" trace line of its own). Lets the host-name query's exception pass.
std::int32_t get_ip_version();

// ---- host information

// Total physical memory in whole GiB (truncated); 0 when unknown.
std::int32_t get_total_memory_gb();
// The number of processors, at least 1.
std::int16_t get_num_cpus();
// "LINUX" and "linux64" on this build ("WIN" and "win64" on Windows).
std::string get_os_type();
std::string get_platform_name();
// The host name, cached after the first successful query; empty (and asked
// again next time) when the query fails. Concurrent first callers wait for
// one query.
std::string get_host_name();

namespace detail {
// `bytes` in whole GiB, truncated; INT32_MAX for more than that.
std::int32_t whole_gigabytes(std::uint64_t bytes);
}  // namespace detail

// ---- service attributes

// The attributes as comma-separated key=value pairs, empty fields left out
// ("serviceTable" first, values copied unchanged, never quoted). Emits a
// "UT" trace line. Never fails.
std::string service_attribute_to_string(const ServiceAttributes& attributes);

}  // namespace QSK::Framework::Remoting
