#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/host_name.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/system_error.hpp>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/common/trace.h"
#include "platform/platform.h"

namespace QSK::Framework::Remoting {
namespace {

constexpr const char* kIpv4LoopBackText = "127.0.0.1";
constexpr const char* kIpv6LoopBackText = "::1";

// The decision of the process. The address is written before the version is
// published (release) and never changes once the version is not 0, so a
// reader that sees a version also sees its address.
std::atomic<std::int32_t> chosen_version{kIpVersionUnknown};
std::string chosen_address;
// Serialises decisions: concurrent first callers get one decision.
std::mutex ip_decision;

// The steps below are get_ip_version_and_address's own: their trace lines
// name it.
constexpr const char* kOperation = "QSK::Framework::Remoting::get_ip_version_and_address";

// The addresses that the host name resolves to, by kind.
struct HostAddresses {
  bool ipv4_loop_back = false;
  bool ipv6_loop_back = false;
  std::vector<std::string> ipv4_live;  // in resolver order
  std::vector<std::string> ipv6_live;
};

// Resolves `host` and sorts its addresses into `found`; addresses with a
// zone ("%") are skipped. 0, or kIpSystemError / kIpUnknownException when the
// resolution or the handling of its results raised.
std::int32_t sort_host_addresses(boost::asio::io_context& io, const std::string& host,
                                 HostAddresses& found) {
  const auto ipv4_loop_back = boost::asio::ip::make_address(kIpv4LoopBackText);
  const auto ipv6_loop_back = boost::asio::ip::make_address(kIpv6LoopBackText);
  try {
    boost::asio::ip::tcp::resolver resolver(io);
    for (const auto& entry : resolver.resolve(host, "")) {
      const boost::asio::ip::address ip = entry.endpoint().address();
      std::string text = ip.to_string();
      if (text.find('%') != std::string::npos) {
        DFW_TRACE_IN(kOperation, trace_category::UT, text << " skipping because % is in address");
      } else if (ip == ipv4_loop_back) {
        DFW_TRACE_IN(kOperation, trace_category::UT, text << " v4_loop_back found");
        found.ipv4_loop_back = true;
      } else if (ip == ipv6_loop_back) {
        DFW_TRACE_IN(kOperation, trace_category::UT, text << " v6_loop_back found");
        found.ipv6_loop_back = true;
      } else if (ip.is_v4()) {
        DFW_TRACE_IN(kOperation, trace_category::UT, text << " v4 live found");
        found.ipv4_live.push_back(std::move(text));
      } else {
        DFW_TRACE_IN(kOperation, trace_category::UT, text << " v6 live found");
        found.ipv6_live.push_back(std::move(text));
      }
    }
  } catch (const boost::system::system_error& error) {
    DFW_TRACE_IN(kOperation, trace_category::UT, "Failed to get IP address:" << error.what());
    return kIpSystemError;
  } catch (...) {
    DFW_TRACE_IN(kOperation, trace_category::UT, "Failed to get IP address: Unknown exception.");
    return kIpUnknownException;
  }
  return 0;
}

// The IP version chosen, with its address when only a loop-back address
// serves, else the live addresses to choose from.
struct VersionChoice {
  std::int32_t version = kIpVersionUnknown;
  std::string address;
  const std::vector<std::string>* live = nullptr;  // into the HostAddresses
  const char* loop_back_text = nullptr;
  const char* family = nullptr;
};

// Live IPv4 before live IPv6 before the IPv4 loop-back before the IPv6 one.
// 0, or kIpNoUsableAddress.
std::int32_t choose_version(const HostAddresses& found, VersionChoice& choice) {
  if (!found.ipv4_live.empty()) {
    if (found.ipv6_live.empty()) {
      DFW_TRACE_IN(kOperation, trace_category::UT, "Using IPv4 for communication.");
    } else {
      DFW_TRACE_IN(kOperation, trace_category::UT,
                   "This computer supports both IPv4 and IPv6. Picking IPv4 for communication.");
    }
    choice.version = kIpVersion4;
    choice.live = &found.ipv4_live;
    choice.loop_back_text = kIpv4LoopBackText;
    choice.family = "IPv4";
  } else if (!found.ipv6_live.empty()) {
    DFW_TRACE_IN(kOperation, trace_category::UT, "Using IPv6 for communication.");
    choice.version = kIpVersion6;
    choice.live = &found.ipv6_live;
    choice.loop_back_text = kIpv6LoopBackText;
    choice.family = "IPv6";
  } else if (found.ipv4_loop_back) {
    DFW_TRACE_IN(kOperation, trace_category::UT, "Using IPv4 loop-back only for communication.");
    choice.version = kIpVersion4;
    choice.address = kIpv4LoopBackText;
  } else if (found.ipv6_loop_back) {
    DFW_TRACE_IN(kOperation, trace_category::UT, "Using IPv6 loop-back only for communication.");
    choice.version = kIpVersion6;
    choice.address = kIpv6LoopBackText;
  } else {
    DFW_TRACE_IN(kOperation, trace_category::UT, "Error! IP version could not be figured out.");
    return kIpNoUsableAddress;
  }
  return 0;
}

// Sets choice.address when live addresses are to be chosen from: the
// loop-back in single-node mode, else the one live address or the one that
// PREFERRED_ADDR names. 0, kIpPreferredAddrUnset or kIpPreferredAddrUnmatched.
std::int32_t choose_address(VersionChoice& choice) {
  if (choice.live == nullptr) return 0;
  if (get_remoting_mode() == kSingleNode) {
    DFW_TRACE_IN(kOperation, trace_category::UT,
                 "Application set to single_node mode. Returning loop-back address "
                     << choice.loop_back_text);
    choice.address = choice.loop_back_text;
    return 0;
  }
  DFW_TRACE_IN(kOperation, trace_category::UT,
               "Application set to multi_nodes mode. Calculating live IP address");
  const std::vector<std::string>& live = *choice.live;
  if (live.size() == 1) {
    choice.address = live.front();
    return 0;
  }
  DFW_TRACE_IN(
      kOperation, trace_category::UT,
      "Multiple " << choice.family << " addresses found. Checking them against PREFERRED_ADDR");
  const std::string preferred =
      QSK::Platform::environmentVariable("PREFERRED_ADDR").value_or(std::string());
  if (preferred.empty()) {
    DFW_TRACE_IN(kOperation, trace_category::UT,
                 "Error! PREFERRED_ADDR not set. Application cannot proceed");
    return kIpPreferredAddrUnset;
  }
  const auto match = std::find(live.begin(), live.end(), preferred);
  if (match == live.end()) {
    DFW_TRACE_IN(kOperation, trace_category::UT,
                 "Error! PREFERRED_ADDR did not match any IP addresses assigned to this "
                 "computer. Application cannot proceed.");
    return kIpPreferredAddrUnmatched;
  }
  choice.address = *match;
  DFW_TRACE_IN(kOperation, trace_category::UT,
               choice.address << " successfully matched to PREFERRED_ADDR");
  return 0;
}

}  // namespace

std::int32_t get_ip_version_and_address(std::int32_t& version, std::string& address) {
  std::int32_t decided = chosen_version.load(std::memory_order_acquire);
  std::unique_lock<std::mutex> lock(ip_decision, std::defer_lock);
  if (decided == kIpVersionUnknown) {
    lock.lock();
    decided = chosen_version.load(std::memory_order_relaxed);
  }
  if (decided != kIpVersionUnknown) {
    version = decided;
    address = chosen_address;
    return 0;
  }

  // Every failure below leaves these, and the cache stays undetermined.
  version = kIpVersionUnknown;
  address.clear();

  boost::asio::io_context io;
  const std::string host = boost::asio::ip::host_name();  // raises system_error
  DFW_TRACE(trace_category::UT, "Start figuring out my IP address");

  HostAddresses found;
  std::int32_t code = sort_host_addresses(io, host, found);
  if (code != 0) return code;
  VersionChoice choice;
  code = choose_version(found, choice);
  if (code != 0) return code;
  code = choose_address(choice);
  if (code != 0) return code;

  chosen_address = choice.address;
  chosen_version.store(choice.version, std::memory_order_release);
  version = choice.version;
  address = std::move(choice.address);
  DFW_TRACE(trace_category::UT, "Using " << address << " as my IP address");
  return 0;
}

std::int32_t get_ip_version() {
  std::int32_t version = kIpVersionUnknown;
  std::string address;
  if (get_ip_version_and_address(version, address) != 0) {
    DFW_TRACE(trace_category::UT, "Error! IP version could not be figured out.");
  }
  return version;
}

}  // namespace QSK::Framework::Remoting
