// read_sdc: the RK-server path variables of the SDC file.

#include <unicode/unistr.h>

#include <string>
#include <utility>

#include "framework/remoting/dfw/common/dfw_util.h"
#include "framework/remoting/dfw/common/trace.h"
#include "framework/remoting/dfw/config/dfwconfigreader.h"
#include "framework/remoting/dfw/config/record_dump.h"
#include "qsk/services/system_utils.h"
#include "qsk/smart_pointer.h"
#include "qsk/string_utility.h"

namespace QSK::Framework::Remoting {

namespace {

void append_rk_path_text(std::string& text, const RKPathInfo& record) {
  text += "[ ";
  text += record.variable;
  text += " ]-->[ ";
  text += record.value;
  text += " ]";
}

std::string sdc_dump(const QSKSequence<RKPathInfo>& records) {
  return record_dump("======(SDC: RKServer path info)==================\n", records,
                     append_rk_path_text);
}

// A variable of several values, of which the reader takes the first.
void warn_repeated_variable(ReadFindings& findings, QSKIConfigurationInterface& configuration,
                            const icu::UnicodeString& name, const std::string& variable) {
  QSKSequence<icu::UnicodeString> values;
  configuration.getStringList(name, false, values);
  if (values.length() < 2) return;
  const ConfigRelatedLocation used = findings.related_at(variable, 0, "first given here");
  findings.warn("duplicate-variable",
                "variable " + variable + " is given " + std::to_string(values.length()) +
                    " times; only the first value" + ReadFindings::line_note(used) + " is used",
                variable, 1, {used});
}

}  // namespace

QSKResult_22_9 DfwConfigReader::read_sdc(icu::UnicodeString& fileName,
                                         QSKSequence<RKPathInfo>& records) {
  ConfigurationLoad load(*this, fileName, get_platform_name(), "RemotingSDConfigFile",
                         icu::UnicodeString(u"SDC.xml"));
  if (!load.result().ok()) return load.result();

  // The path utilities are held through the read, though none of their
  // operations is called; a refusal leaves the configuration registered
  // until the next load drops it.
  QSKResult_22_9 requested;
  QSKIService system_utils =
      serviceAccess()->getService(QSK::Util::SystemUtils::kSystemUtilsService, requested);
  if (!requested.ok()) {
    load.keep_registered();
    findings_.failed(requested, remoting_file_text);
    return requested;
  }
  QSKSmartPointer<QSK::Util::SystemUtils::QSKIPathUtilsInterface> path_utils =
      narrow<QSK::Util::SystemUtils::QSKIPathUtilsInterface>(system_utils);

  const auto& strings = QSK::StringUtility::baseStringUtilityInstance_22_9();
  const QSKSequence<icu::UnicodeString>& names = load.names();
  records.reserve(records.length() + names.length());  // one record per name
  for (const icu::UnicodeString& name : names) {
    std::string variable = strings.stringFromUString(name, true);
    icu::UnicodeString value;
    // A failed lookup leaves the value empty, which is what the record gets;
    // it fails as well for a variable of several values, the only one worth
    // a second look for the findings.
    const QSKResult_22_9 looked_up = load.configuration().getString(name, true, value);
    value.trim();
    std::string value_text = strings.stringFromUString(value, true);
    DFW_TRACE(trace_category::cr, "variable[" << variable << "]=value[" << value_text << "]");
    if (!looked_up.ok() && findings_.collecting()) {
      warn_repeated_variable(findings_, load.configuration(), name, variable);
    }
    records.emplaceBack(std::move(variable), std::move(value_text));
  }
  system_utils.release();
  path_utils.release();
  load.let_go_of_entries();  // the names are as large as the records

  DFW_TRACE(trace_category::sr, sdc_dump(records));
  return QSKResult_22_9();
}

}  // namespace QSK::Framework::Remoting
