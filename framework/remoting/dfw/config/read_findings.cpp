#include "framework/remoting/dfw/config/read_findings.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "framework/remoting/dfw/config/dfwconfigreader_errors.h"
#include "platform/platform.h"
#include "qsk/content_digest.h"
#include "qsk/message_tables.h"
#include "qsk/string_utility.h"

namespace QSK::Framework::Remoting {

namespace {

// The configuration manager's results that name a file first, and the one
// that also carries the line, the column and the problem.
constexpr std::string_view kConfigurationTable = "QSKConfigurationErrors";
constexpr std::int32_t kFaultInFile = 3;
constexpr std::int32_t kFileRefused = 2;

const QSK::StringUtility::BaseStringUtility& strings() {
  return QSK::StringUtility::baseStringUtilityInstance_22_9();
}

// A line or column as a finding holds it: 0 when unknown or beyond 32 bits.
std::int32_t position_number(std::int64_t n) {
  return n > 0 && n <= INT32_MAX ? static_cast<std::int32_t>(n) : 0;
}

// "<table>.<code>". A failure without a table of its own is the reader's, made
// while its table could not be loaded.
std::string code_of(const QSKResult_22_9& result) {
  const std::optional<std::string> table = QSK::Messages::messageTableName_22_9(result.tableId());
  return (table ? *table : std::string(kMessageTableName)) + "." + std::to_string(result.code());
}

}  // namespace

void ReadFindings::start_read() {
  if (!collecting()) return;
  looked_at_.clear();
  places_not_kept_ = 0;
  released();
}

void ReadFindings::looked_at(const icu::UnicodeString& path) {
  if (!collecting()) return;
  // A long Resource list times a long name would make a message of
  // gigabytes: the places after the first few are only counted.
  if (looked_at_.size() == kPlacesNamed) {
    ++places_not_kept_;
  } else {
    looked_at_.push_back(QSK::StringUtility::utf8(path));
  }
}

void ReadFindings::loaded(const std::string& file, const QSKIService& configuration) {
  if (!collecting()) return;
  file_ = file;
  source_.release();
  // A configuration that cannot say where its entries are gives findings
  // without a position.
  source_.assignInterface(configuration.getRaw(), false);
  digest_ = source_.isNull() ? 0 : source_->sourceDigest();
}

void ReadFindings::loading(const QSKIService& configuration) {
  if (!collecting()) return;
  source_.release();
  source_.assignInterface(configuration.getRaw(), false);
  if (!source_.isNull()) source_->keepPositions(true);
}

void ReadFindings::released() {
  source_.release();
  file_.clear();
  digest_ = 0;
  names_.reset();
}

void ReadFindings::failed(const QSKResult_22_9& result, const std::string& file,
                          const std::string& entry, std::size_t value, const std::string& detail) {
  if (!collecting()) return;
  ConfigFinding finding;
  finding.error = true;
  finding.code = code_of(result);
  finding.message = result.toString(0, 0);
  finding.file = file;
  const std::optional<std::string> table = QSK::Messages::messageTableName_22_9(result.tableId());
  const bool from_manager = table && *table == kConfigurationTable && result.paramCount() >= 2;
  if (from_manager) finding.file = result.param(0);
  if (from_manager && result.code() == kFaultInFile && result.paramCount() == 4) {
    finding.message = result.param(3);
    // The configuration that failed to load kept where the fault is and
    // took the digest of what it read.
    if (!source_.isNull()) {
      const QSKConfigLeafPosition fault = source_->faultPosition();
      finding.line = position_number(fault.line);
      finding.column = position_number(fault.column);
      finding.source_digest = source_->sourceDigest();
    }
  } else if (from_manager && result.code() == kFileRefused) {
    finding.message = result.param(1);
  } else if (result.code() == kFileNotFound && !looked_at_.empty()) {
    finding.message += " Looked for at: ";
    for (std::size_t i = 0; i < looked_at_.size(); ++i) {
      if (i > 0) finding.message += ", ";
      finding.message += looked_at_[i];
    }
    // Only the Resource directories come after the working directory.
    if (places_not_kept_ > 0) {
      finding.message +=
          " and " + std::to_string(places_not_kept_) + " more in the Resource directories";
    }
    finding.message += ".";
  }
  if (!detail.empty()) finding.message += " " + detail;
  if (!entry.empty()) place_at(finding, entry, value);
  append(std::move(finding));
}

void ReadFindings::warn(const char* code, std::string message, const std::string& entry,
                        std::size_t value, std::vector<ConfigRelatedLocation> related) {
  if (!collecting()) return;
  ConfigFinding finding = at_leaf(entry, value);
  finding.code = code;
  finding.message = std::move(message);
  for (ConfigRelatedLocation& place : related) {
    if (place.line > 0) finding.related.push_back(std::move(place));
  }
  append(std::move(finding));
}

XmlNamePlaces ReadFindings::name_places_of(const std::string& file, std::uint64_t digest) {
  std::string text;
  std::string reason;
  if (!QSK::Platform::readRegularFile(file, std::numeric_limits<std::uint64_t>::max(), text,
                                      reason) ||
      QSK::contentDigest(text) != digest) {
    text.clear();
  }
  return XmlNamePlaces(std::move(text));
}

ConfigFinding ReadFindings::at_leaf(const std::string& entry, std::size_t value) {
  ConfigFinding finding;
  finding.file = file_;
  place_at(finding, entry, value);
  return finding;
}

void ReadFindings::place_at(ConfigFinding& finding, const std::string& entry, std::size_t value) {
  const LeafPlace leaf = place_of(entry, value);
  finding.line = leaf.line;
  finding.column = leaf.column;
  finding.entry = entry;
  finding.source_digest = digest_;
}

void ReadFindings::warn_at_name(const char* code, std::string message, const std::string& entry,
                                std::size_t up, const std::string& replacement) {
  if (!collecting()) return;
  ConfigFinding finding = at_leaf(entry);
  finding.code = code;
  finding.message = std::move(message);
  // The leaf's own name without a correction needs no look at the text.
  if (finding.line > 0 && (up > 0 || !replacement.empty())) {
    // The file's text as loaded, read once a finding needs it.
    if (!names_) names_.emplace(name_places_of(file_, digest_));
    if (const std::optional<NamePlaces> places =
            names_->find(entry, finding.line, finding.column, up)) {
      finding.line = places->line;
      finding.column = places->column;
      if (!replacement.empty()) {
        for (const TextSpot& spot : places->spots) {
          finding.replacements.push_back({file_, spot.line, spot.column, spot.text, replacement});
        }
      }
    }
  }
  append(std::move(finding));
}

LeafPlace ReadFindings::place_of(const std::string& entry, std::size_t value) {
  if (source_.isNull()) return {};
  QSKConfigLeafPosition leaf;
  const std::int64_t wanted =
      value == kWholeEntry || value > INT64_MAX ? -1 : static_cast<std::int64_t>(value);
  if (!source_->getLeafPosition(strings().ustringFromString(entry), wanted, leaf).ok()) return {};
  return {position_number(leaf.line), position_number(leaf.column)};
}

ConfigRelatedLocation ReadFindings::related_at(const std::string& entry, std::size_t value,
                                               std::string message) {
  const LeafPlace place = place_of(entry, value);
  return {file_, place.line, place.column, std::move(message)};
}

std::string ReadFindings::line_note(const ConfigRelatedLocation& place) {
  return place.line > 0 ? " (line " + std::to_string(place.line) + ")" : std::string();
}

void ReadFindings::append(ConfigFinding finding) {
  if (stream_ != nullptr) {
    stream_->found(std::move(finding));
  } else {
    sink_->append(std::move(finding));
  }
}

}  // namespace QSK::Framework::Remoting
