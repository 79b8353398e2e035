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
  const auto ipv4_loop_back = boost::asio::ip::make_address(kIpv4LoopBackText);
  const auto ipv6_loop_back = boost::asio::ip::make_address(kIpv6LoopBackText);
  DFW_TRACE(trace_category::UT, "Start figuring out my IP address");

  bool ipv4_loop_back_found = false;
  bool ipv6_loop_back_found = false;
  std::vector<std::string> ipv4_live;
  std::vector<std::string> ipv6_live;
  try {
    boost::asio::ip::tcp::resolver resolver(io);
    for (const auto& entry : resolver.resolve(host, "")) {
      const boost::asio::ip::address ip = entry.endpoint().address();
      std::string text = ip.to_string();
      if (text.find('%') != std::string::npos) {
        DFW_TRACE(trace_category::UT, text << " skipping because % is in address");
      } else if (ip == ipv4_loop_back) {
        DFW_TRACE(trace_category::UT, text << " v4_loop_back found");
        ipv4_loop_back_found = true;
      } else if (ip == ipv6_loop_back) {
        DFW_TRACE(trace_category::UT, text << " v6_loop_back found");
        ipv6_loop_back_found = true;
      } else if (ip.is_v4()) {
        DFW_TRACE(trace_category::UT, text << " v4 live found");
        ipv4_live.push_back(std::move(text));
      } else {
        DFW_TRACE(trace_category::UT, text << " v6 live found");
        ipv6_live.push_back(std::move(text));
      }
    }
  } catch (const boost::system::system_error& error) {
    DFW_TRACE(trace_category::UT, "Failed to get IP address:" << error.what());
    return -1;
  } catch (...) {
    DFW_TRACE(trace_category::UT, "Failed to get IP address: Unknown exception.");
    return -2;
  }

  const char* preferred_value = std::getenv("PREFERRED_ADDR");
  const std::string_view preferred = preferred_value != nullptr ? preferred_value : "";

  std::int32_t new_version = kIpVersionUnknown;
  std::string new_address;
  // The live addresses of the chosen version, when there are any.
  const std::vector<std::string>* live = nullptr;
  const char* loop_back_text = nullptr;
  const char* family = nullptr;
  if (!ipv4_live.empty()) {
    if (ipv6_live.empty()) {
      DFW_TRACE(trace_category::UT, "Using IPv4 for communication.");
    } else {
      DFW_TRACE(trace_category::UT,
                "This computer supports both IPv4 and IPv6. Picking IPv4 for communication.");
    }
    new_version = kIpVersion4;
    live = &ipv4_live;
    loop_back_text = kIpv4LoopBackText;
    family = "IPv4";
  } else if (!ipv6_live.empty()) {
    DFW_TRACE(trace_category::UT, "Using IPv6 for communication.");
    new_version = kIpVersion6;
    live = &ipv6_live;
    loop_back_text = kIpv6LoopBackText;
    family = "IPv6";
  } else if (ipv4_loop_back_found) {
    DFW_TRACE(trace_category::UT, "Using IPv4 loop-back only for communication.");
    new_version = kIpVersion4;
    new_address = kIpv4LoopBackText;
  } else if (ipv6_loop_back_found) {
    DFW_TRACE(trace_category::UT, "Using IPv6 loop-back only for communication.");
    new_version = kIpVersion6;
    new_address = kIpv6LoopBackText;
  } else {
    DFW_TRACE(trace_category::UT, "Error! IP version could not be figured out.");
    return -5;
  }

  if (live != nullptr) {
    if (get_remoting_mode() == kSingleNode) {
      DFW_TRACE(
          trace_category::UT,
          "Application set to single_node mode. Returning loop-back address " << loop_back_text);
      new_address = loop_back_text;
    } else {
      DFW_TRACE(trace_category::UT,
                "Application set to multi_nodes mode. Calculating live IP address");
      if (live->size() == 1) {
        new_address = live->front();
      } else {
        DFW_TRACE(
            trace_category::UT,
            "Multiple " << family << " addresses found. Checking them against PREFERRED_ADDR");
        if (preferred.empty()) {
          DFW_TRACE(trace_category::UT,
                    "Error! PREFERRED_ADDR not set. Application cannot proceed");
          return -3;
        }
        const auto match = std::find(live->begin(), live->end(), preferred);
        if (match == live->end()) {
          DFW_TRACE(trace_category::UT,
                    "Error! PREFERRED_ADDR did not match any IP addresses assigned to this "
                    "computer. Application cannot proceed.");
          return -4;
        }
        new_address = *match;
        DFW_TRACE(trace_category::UT, new_address << " successfully matched to PREFERRED_ADDR");
      }
    }
  }

  chosen_address = new_address;
  chosen_version.store(new_version, std::memory_order_release);
  version = new_version;
  address = std::move(new_address);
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
