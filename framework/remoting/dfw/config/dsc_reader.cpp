// read_dsc: the SD-server addresses of the DSC file.

#include <unicode/unistr.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <utility>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/common/trace.h"
#include "framework/remoting/dfw/config/address_resolution.h"
#include "framework/remoting/dfw/config/dfwconfigreader.h"
#include "framework/remoting/dfw/config/dsc_value.h"
#include "framework/remoting/dfw/config/record_dump.h"
#include "qsk/string_utility.h"

namespace QSK::Framework::Remoting {

namespace {

std::string dsc_dump(const QSKSequence<SDAddrInfo>& records) {
  return record_dump("\n======(DSC: SDServer addresses)==================\n", records,
                     append_sd_addr_text);
}

// A port that atoi reads as another number than the one written (or as 0)
// connects to a port nobody meant. `parts` are the texts `parsed` was made
// from; the entry's name is converted only for a port that is warned about.
void warn_bad_ports(ReadFindings& findings, const SDValueParts& parts, const SDAddrInfo& parsed,
                    const icu::UnicodeString& entry, std::size_t index) {
  const struct {
    std::string_view host;
    std::string_view port;
    std::int32_t read_as;
  } ports[] = {{parts.firstHost, parts.firstPort, parsed.firstPort},
               {parts.secondHost, parts.secondPort, parsed.secondPort}};
  for (const auto& port : ports) {
    if (is_port_number(port.port)) continue;
    findings.warn("bad-port",
                  "port \"" + std::string(port.port) + "\" of host \"" + std::string(port.host) +
                      "\" is not a decimal number from 1 to 65535; it is read as " +
                      std::to_string(port.read_as),
                  QSK::StringUtility::utf8(entry), index);
  }
}

// Why the hosts of `parts`, as written, cannot be made addresses of `version`.
std::string why_hosts_unresolvable(const SDValueParts& parts, std::int32_t version) {
  std::string text;
  for (const std::string_view host : {parts.firstHost, parts.secondHost}) {
    const std::string problem = why_unresolvable(std::string(host), version);
    if (problem.empty() || text.find(problem) != std::string::npos) continue;
    text += (text.empty() ? "" : "; ") + problem;
  }
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text.empty() ? text : text + ".";
}

}  // namespace

QSKResult_22_9 DfwConfigReader::read_dsc(icu::UnicodeString& fileName,
                                         QSKSequence<SDAddrInfo>& records) {
  ConfigurationLoad load(*this, fileName, "DSC", "RemotingDSConfigFile");
  const QSKResult_22_9& loaded = load.result();
  if (loaded.status() == kNoFileSpecified) {
    DFW_TRACE(trace_category::dr, "No DSC file specified, error ignored");
    DFW_TRACE(trace_category::dr, loaded.toString(0, 1));
  } else if (!loaded.ok()) {
    DFW_TRACE(trace_category::dr, "Error: " << loaded.toString(0, 1));
  }
  if (!loaded.ok()) return load.optional_file_outcome();

  const std::int32_t version = get_ip_version();
  const auto& strings = QSK::StringUtility::baseStringUtilityInstance_22_9();
  QSKSequence<icu::UnicodeString> values;
  std::string text;
  for (const icu::UnicodeString& name : load.names()) {
    values.setLength(0);
    // Only the values count: a failed lookup contributes what it delivered.
    load.configuration().getStringList(name, false, values);
    std::int32_t index = 0;
    for (const icu::UnicodeString& value : values) {
      // stringFromUString(value, true), into a buffer that keeps its
      // capacity from value to value.
      strings.utf8FromUString(value, text);
      strings.strip(text);

      SDAddrInfo record;
      SDValueParts parts;
      std::int32_t code = parse_sd_value(text, record, parts);
      if (code == 0 && findings_.collecting()) {
        warn_bad_ports(findings_, parts, record, name, static_cast<std::size_t>(index));
      }
      if (code == 0) {
        DFW_TRACE(trace_category::dr, sd_addr_text(record));
        if (!resolve_sd_addresses(record, version)) code = kDscUnresolvable;
      }
      if (code != 0) {
        // The configuration stays registered; the next load drops it.
        load.keep_registered();
        QSKResult_22_9 result =
            error(code, remoting_file_text, code == kDscUnresolvable ? sd_addr_text(record) : text);
        DFW_TRACE(trace_category::dr, result.toString(0, 1));
        if (findings_.collecting()) {
          findings_.failed(result, remoting_file_text, QSK::StringUtility::utf8(name),
                           static_cast<std::size_t>(index),
                           code == kDscUnresolvable ? why_hosts_unresolvable(parts, version)
                                                    : explain_sd_value(text, code));
        }
        return result;
      }
      const SDAddrInfo& appended = records.emplaceBack(std::move(record));
      DFW_TRACE(trace_category::dr, "file '" << remoting_file_text << "' sdAddrInfo[" << index
                                             << "]=" << sd_addr_text(appended));
      ++index;
    }
  }
  load.let_go_of_entries();
  values.reset();

  DFW_TRACE(trace_category::dr, dsc_dump(records));
  return QSKResult_22_9();
}

}  // namespace QSK::Framework::Remoting
