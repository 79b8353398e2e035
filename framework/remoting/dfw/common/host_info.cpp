/*
 * Answers questions about the machine by asking the platform layer and fitting the numbers to the
 * declared types, capping large ones instead of letting them wrap. Only the host name has state
 * here: get_host_name fills and reads one string under a lock and hands out copies.
 */
#include <limits>
#include <mutex>
#include <string>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "platform/platform.h"

namespace QSK::Framework::Remoting {
namespace {

// The first non-empty answer of the host-name query, kept for the process.
std::mutex host_name_cache_lock;
std::string cached_host_name;

}  // namespace

namespace detail {

std::int32_t whole_gigabytes(std::uint64_t bytes) {
  // The cap is applied in 64 bits, before narrowing: 2^62 bytes are 2^32 GiB, which would
  // otherwise become 0.
  const std::uint64_t gigabytes = bytes >> 30;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(gigabytes < kMax ? gigabytes : kMax);
}

}  // namespace detail

std::int32_t get_total_memory_gb() {
  return detail::whole_gigabytes(QSK::Platform::totalPhysicalMemoryBytes());
}

std::int16_t get_num_cpus() {
  constexpr std::int32_t kMax = std::numeric_limits<std::int16_t>::max();
  const std::int32_t count = QSK::Platform::processorCount();
  return static_cast<std::int16_t>(count < kMax ? count : kMax);
}

std::string get_os_type() { return QSK::Platform::osType(); }

std::string get_platform_name() { return QSK::Platform::platformName(); }

std::string get_host_name() {
  std::lock_guard<std::mutex> lock(host_name_cache_lock);
  // Empty doubles as "not known", so a failed query is not cached.
  if (cached_host_name.empty()) {
    // Balanced start-up and clean-up around the one query (Winsock).
    QSK::Platform::socketStartup();
    cached_host_name = QSK::Platform::hostName();
    QSK::Platform::socketCleanup();
  }
  return cached_host_name;
}

}  // namespace QSK::Framework::Remoting
