// DfwConfigReader: construction, the one-time initialisation and the result
// builder. The common road is in config_file.cpp, the readers in their files.
#include "framework/remoting/dfw/config/dfwconfigreader.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "framework/remoting/dfw/common/name_suggestion.h"
#include "framework/remoting/dfw/common/trace.h"
#include "qsk/services/messages.h"
#include "qsk/smart_pointer.h"
#include "qsk/string_utility.h"

namespace QSK::Framework::Remoting {

namespace {

// Reaches the table manager through the message dispatcher and has it load
// the component's message table into `table_id` (left as the manager leaves
// it: a table that cannot be loaded is no failure here). False when the
// dispatcher cannot be had or does not answer both interfaces.
bool load_message_table(QSKIServiceAccess& access, std::uint32_t& table_id) noexcept {
  try {
    QSKIService handle = access.getService(kMessageDispatcherService, "");
    // This request reports a refusal by the empty handle alone, which the
    // narrowing would pass through as an empty pointer.
    if (handle.isNull()) return false;
    QSKSmartPointer<QSKIMessageDispatcherInterface> dispatcher =
        narrow<QSKIMessageDispatcherInterface>(handle);
    handle.release();
    QSKSmartPointer<QSKIMsgTableManagerInterface> tables =
        narrow<QSKIMsgTableManagerInterface>(dispatcher);
    dispatcher.release();
    const icu::UnicodeString name =
        QSK::StringUtility::baseStringUtilityInstance_22_9().ustringFromString(kMessageTableName);
    tables->loadMessageTable(name, table_id);  // result deliberately unexamined
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

DfwConfigReader::DfwConfigReader(QSKIFactoryAccess* access) : DfwConfigReaderBase(access) {}

DfwConfigReader::~DfwConfigReader() = default;

void DfwConfigReader::check_node_classes(const QSKSequence<std::string>& defined,
                                         const std::string& definer,
                                         QSKSequence<ConfigFinding>& sink) {
  const std::vector<std::string> names(defined.begin(), defined.end());
  // The RSM file's text is read only when a node class is not defined.
  std::optional<XmlNamePlaces> text;
  for (const RSMNodeClassUse& use : rsm_node_class_uses_) {
    if (std::find(names.begin(), names.end(), use.node_class) != names.end()) continue;
    ConfigFinding finding = use.place;
    finding.code = "unknown-node-class";
    finding.message =
        "node class \"" + use.node_class + "\"" + use.context + " is not defined by " + definer;
    std::vector<TextSpot> spots;
    if (finding.line > 0) {
      if (!text) text.emplace(ReadFindings::name_places_of(finding.file, finding.source_digest));
      if (!use.up) {
        if (std::optional<TextSpot> spot =
                text->text_of(finding.line, finding.column, use.node_class)) {
          spots.push_back(std::move(*spot));
        }
      } else if (std::optional<NamePlaces> places =
                     text->find(finding.entry, finding.line, finding.column, *use.up)) {
        finding.line = places->line;
        finding.column = places->column;
        spots = std::move(places->spots);
      }
    }
    const std::string suggestion = nearest_name(use.node_class, names);
    if (!suggestion.empty()) {
      finding.message += "; did you mean \"" + suggestion + "\"?";
      for (const TextSpot& spot : spots) {
        finding.replacements.push_back(
            {finding.file, spot.line, spot.column, spot.text, suggestion});
      }
    }
    sink.append(std::move(finding));
  }
}

void DfwConfigReader::collect_findings(QSKSequence<ConfigFinding>* findings) {
  findings_.collect_into(findings);
}

void DfwConfigReader::stream_findings(QSKIDfwConfigFindingSink* sink) {
  findings_.stream_into(sink);
}

QSKResult_22_9 DfwConfigReader::initialize() {
  if (!initialized) {
    if (load_message_table(*serviceAccess(), message_table_id)) {
      init_result = QSKResult_22_9();
      initialized = true;
    } else {
      init_result = error(kInitializationFailed);
      DFW_TRACE(trace_category::cr, "rstat[" << init_result.toString(0, 1) << "]");
    }
  }
  return init_result;
}

QSKResult_22_9 DfwConfigReader::make_result(std::uint32_t table_id, std::int32_t code,
                                            std::string text1, std::string text2, std::string text3,
                                            std::string text4) {
  QSKResult_22_9 result(code, table_id, code);
  for (const std::string* text : {&text1, &text2, &text3, &text4}) {
    if (text->empty()) break;
    result.addParam(*text);
  }
  return result;
}

QSKResult_22_9 DfwConfigReader::error(std::int32_t code, std::string text1, std::string text2,
                                      std::string text3, std::string text4) const {
  return make_result(message_table_id, code, std::move(text1), std::move(text2), std::move(text3),
                     std::move(text4));
}

}  // namespace QSK::Framework::Remoting
