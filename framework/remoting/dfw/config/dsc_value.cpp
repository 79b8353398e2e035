#include "framework/remoting/dfw/config/dsc_value.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <iterator>
#include <limits>
#include <system_error>

#include "framework/remoting/dfw/common/record_text.h"
#include "framework/remoting/dfw/config/dfwconfigreader_errors.h"

namespace QSK::Framework::Remoting {

namespace {

// The kernel's split (no limit, empty pieces kept) gives exactly two pieces
// only for a text with exactly one `delimiter`; checked on views, so that a
// value costs no allocation beyond its record.
bool split_in_two(std::string_view text, char delimiter, std::string_view& first,
                  std::string_view& second) {
  const std::size_t at = text.find(delimiter);
  if (at == std::string_view::npos || text.find(delimiter, at + 1) != std::string_view::npos) {
    return false;
  }
  first = text.substr(0, at);
  second = text.substr(at + 1);
  return true;
}

bool is_c_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The port as atoi reads it: leading white space, an optional sign, the
// digits up to the first other character, 0 without digits. atoi is
// undefined for a number outside int; such a port is 0 here.
std::int32_t parse_port(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && is_c_space(text[at])) ++at;
  // from_chars takes "-" but not "+"; after a "+" only digits may follow.
  if (at < text.size() && text[at] == '+') {
    ++at;
    if (at < text.size() && text[at] == '-') return 0;
  }
  std::int32_t port = 0;
  const std::from_chars_result parsed =
      std::from_chars(text.data() + at, text.data() + text.size(), port);
  return parsed.ec == std::errc() ? port : 0;
}

void append_decimal(std::string& text, std::int32_t value) {
  char digits[std::numeric_limits<std::int32_t>::digits10 + 2];
  const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), value);
  text.append(digits, written.ptr);
}

std::string count_text(std::string_view text, char c) {
  const auto n = std::count(text.begin(), text.end(), c);
  return (n == 0 ? std::string("no") : std::to_string(n)) + " \"" + std::string(1, c) + "\"";
}

// "host:7001" as "host!7001", when a ":" before digits ends it; else empty.
std::string with_bang_for_colon(std::string_view address) {
  const std::size_t colon = address.rfind(':');
  if (colon == std::string_view::npos || colon + 1 == address.size()) return {};
  for (const char c : address.substr(colon + 1)) {
    if (c < '0' || c > '9') return {};
  }
  std::string meant(address);
  meant[colon] = '!';
  return meant;
}

// What is wrong with one address of a value, or empty when it is host!port.
std::string explain_address(std::string_view address) {
  const auto bangs = std::count(address.begin(), address.end(), '!');
  if (bangs == 1) return {};
  std::string text = "address \"" + std::string(address) + "\" holds " + count_text(address, '!');
  const std::string meant = bangs == 0 ? with_bang_for_colon(address) : std::string();
  if (!meant.empty()) text += " (did you mean \"" + meant + "\"? \"!\" separates host and port)";
  return text;
}

}  // namespace

std::string explain_sd_value(std::string_view trimmed, std::int32_t code) {
  if (code == kDscNotTwoAddresses) {
    std::string text = "It holds " + count_text(trimmed, ',') +
                       "; a value is two addresses host!port separated by one \",\"";
    if (trimmed.find(',') == std::string_view::npos) {
      const std::string single = explain_address(trimmed);
      if (!single.empty()) text += "; its " + single;
    }
    return text + ".";
  }
  std::string text;
  const std::size_t comma = trimmed.find(',');
  for (const std::string_view address : {trimmed.substr(0, comma), trimmed.substr(comma + 1)}) {
    const std::string problem = explain_address(address);
    if (problem.empty()) continue;
    text += (text.empty() ? "The " : "; the ") + problem;
  }
  return text.empty() ? text : text + ".";
}

std::int32_t split_sd_value(std::string_view trimmed, SDValueParts& parts) {
  std::string_view first;
  std::string_view second;
  if (!split_in_two(trimmed, ',', first, second)) return kDscNotTwoAddresses;
  if (!split_in_two(first, '!', parts.firstHost, parts.firstPort) ||
      !split_in_two(second, '!', parts.secondHost, parts.secondPort)) {
    return kDscBadAddress;
  }
  return 0;
}

bool is_port_number(std::string_view text) {
  // Called for every port of a file whose findings are collected: a plain
  // digit loop, which stops before the number can grow past a port.
  constexpr std::int32_t kHighestPort = 65535;
  if (text.empty()) return false;
  std::int32_t port = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + (c - '0');
    if (port > kHighestPort) return false;
  }
  return port >= 1;
}

std::int32_t parse_sd_value(std::string_view trimmed, SDAddrInfo& record) {
  SDValueParts parts;
  return parse_sd_value(trimmed, record, parts);
}

std::int32_t parse_sd_value(std::string_view trimmed, SDAddrInfo& record, SDValueParts& parts) {
  if (const std::int32_t code = split_sd_value(trimmed, parts); code != 0) return code;
  assign_record_text(record.firstHost, parts.firstHost);
  record.firstPort = parse_port(parts.firstPort);
  assign_record_text(record.secondHost, parts.secondHost);
  record.secondPort = parse_port(parts.secondPort);
  return 0;
}

void append_sd_addr_text(std::string& text, const SDAddrInfo& record) {
  text += record.firstHost;
  text += '!';
  append_decimal(text, record.firstPort);
  text += ',';
  text += record.secondHost;
  text += '!';
  append_decimal(text, record.secondPort);
  text += ", ";
  append_decimal(text, record.ipVersion);
  text += ", ";
  text += record.hostName;
}

std::string sd_addr_text(const SDAddrInfo& record) {
  std::string text;
  append_sd_addr_text(text, record);
  return text;
}

}  // namespace QSK::Framework::Remoting
