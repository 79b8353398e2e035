// read_dsc: the SD-server addresses of the DSC file.

#include <unicode/unistr.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/common/trace.h"
#include "framework/remoting/dfw/config/address_resolution.h"
#include "framework/remoting/dfw/config/dfwconfigreader.h"
#include "framework/remoting/dfw/config/record_dump.h"
#include "qsk/string_utility.h"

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

// Fills the hosts and ports of `record` from a trimmed value; 0, or the
// code of the first rule that the value breaks.
std::int32_t parse_sd_value(std::string_view text, SDAddrInfo& record) {
  std::string_view first;
  std::string_view second;
  if (!split_in_two(text, ',', first, second)) return kDscNotTwoAddresses;
  std::string_view host;
  std::string_view port;
  if (!split_in_two(first, '!', host, port)) return kDscBadAddress;
  record.firstHost = host;
  record.firstPort = parse_port(port);
  if (!split_in_two(second, '!', host, port)) return kDscBadAddress;
  record.secondHost = host;
  record.secondPort = parse_port(port);
  return 0;
}

void append_sd_addr_text(std::string& text, const SDAddrInfo& record) {
  text += record.firstHost;
  text += '!';
  text += std::to_string(record.firstPort);
  text += ',';
  text += record.secondHost;
  text += '!';
  text += std::to_string(record.secondPort);
  text += ", ";
  text += std::to_string(record.ipVersion);
  text += ", ";
  text += record.hostName;
}

std::string sd_addr_text(const SDAddrInfo& record) {
  std::string text;
  append_sd_addr_text(text, record);
  return text;
}

std::string dsc_dump(const QSKSequence<SDAddrInfo>& records) {
  return record_dump("\n======(DSC: SDServer addresses)==================\n", records,
                     append_sd_addr_text);
}

}  // namespace

QSKResult_22_9 DfwConfigReader::read_dsc(icu::UnicodeString& fileName,
                                         QSKSequence<SDAddrInfo>& records) {
  QSKSmartPointer<QSKIConfigurationInterface> configuration;
  QSKSequence<icu::UnicodeString> names;
  QSKResult_22_9 loaded = read_config_file(fileName, configuration, names, "DSC",
                                           "RemotingDSConfigFile", icu::UnicodeString());
  if (loaded.status() == kNoFileSpecified) {
    DFW_TRACE(trace_category::dr, "No DSC file specified, error ignored");
    DFW_TRACE(trace_category::dr, loaded.toString(0, 1));
    release_configuration();
    return QSKResult_22_9();
  }
  if (!loaded.ok()) {
    DFW_TRACE(trace_category::dr, "Error: " << loaded.toString(0, 1));
    release_configuration();
    return loaded;
  }

  const std::int32_t version = get_ip_version();
  const auto& strings = QSK::StringUtility::baseStringUtilityInstance_22_9();
  QSKSequence<icu::UnicodeString> values;
  std::string text;
  for (const icu::UnicodeString& name : names) {
    values.setLength(0);
    // Only the values count: a failed lookup contributes what it delivered.
    configuration->getStringList(name, false, values);
    std::int32_t index = 0;
    for (const icu::UnicodeString& value : values) {
      // stringFromUString(value, true), into a buffer that keeps its
      // capacity from value to value.
      strings.utf8FromUString(value, text);
      strings.strip(text);

      SDAddrInfo record;
      std::int32_t code = parse_sd_value(text, record);
      if (code == 0) {
        DFW_TRACE(trace_category::dr, sd_addr_text(record));
        if (!resolve_sd_addresses(record, version)) code = kDscUnresolvable;
      }
      if (code != 0) {
        // The configuration stays registered; the next load drops it.
        QSKResult_22_9 result =
            error(code, remoting_file_text, code == kDscUnresolvable ? sd_addr_text(record) : text);
        DFW_TRACE(trace_category::dr, result.toString(0, 1));
        return result;
      }
      const SDAddrInfo& appended = records.emplaceBack(std::move(record));
      DFW_TRACE(trace_category::dr, "file '" << remoting_file_text << "' sdAddrInfo[" << index
                                             << "]=" << sd_addr_text(appended));
      ++index;
    }
  }
  configuration.release();
  names.reset();
  values.reset();

  DFW_TRACE(trace_category::dr, dsc_dump(records));
  release_configuration();
  return QSKResult_22_9();
}

}  // namespace QSK::Framework::Remoting
