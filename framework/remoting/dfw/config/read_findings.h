// What the reads of one reader object find in their files, for the caller of
// collect_findings: each read's failure, located where that can be known, and
// the warnings the readers raise. Costs a test of one pointer per call while
// nobody collects: positions are asked from the configuration only for a
// finding that needs one. Not thread-safe, like the reader.
#pragma once

#include <unicode/unistr.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/remoting/dfw/config/xml_name_places.h"
#include "framework/remoting/dfw/generated/dfwconfigfindings_interface.h"
#include "qsk/result.h"
#include "qsk/sequence.h"
#include "qsk/services/configuration.h"
#include "qsk/smart_pointer.h"

namespace QSK::Framework::Remoting {

// The line and column of a leaf; 0 when unknown.
struct LeafPlace {
  std::int32_t line = 0;
  std::int32_t column = 0;
};

class ReadFindings {
 public:
  // "The entry as a whole": its first leaf.
  static constexpr std::size_t kWholeEntry = static_cast<std::size_t>(-1);

  // Findings go to `*sink` from now on; null stops collecting. REQUIRES:
  // `sink` outlives the reads that use it.
  void collect_into(QSKSequence<ConfigFinding>* sink) {
    sink_ = sink;
    stream_ = nullptr;
  }
  // Findings go to `*sink` one at a time from now on, none kept here; null
  // stops collecting. REQUIRES: `sink` outlives the reads that use it.
  void stream_into(QSKIDfwConfigFindingSink* sink) {
    stream_ = sink;
    sink_ = nullptr;
  }
  bool collecting() const { return sink_ != nullptr || stream_ != nullptr; }

  // A new read starts to look for its file: the paths of the last one are
  // forgotten, and so is its configuration.
  void start_read();
  // The places a "not found" names; those after them are counted.
  static constexpr std::size_t kPlacesNamed = 5;

  // The read looked for its file at `path` (kept for a "not found").
  void looked_at(const icu::UnicodeString& path);
  // `configuration` is about to load the read's file: it is asked to keep
  // the positions of the leaves.
  void loading(const QSKIService& configuration);
  // The read loaded `file` into `configuration`, whose positions the
  // findings of this read use (adds a reference, kept until released()).
  void loaded(const std::string& file, const QSKIService& configuration);
  // Lets go of the configuration of the current read.
  void released();

  // The read fails with `result`. `file` is the file concerned as far as the
  // read knows it; a fault that the configuration manager located in the
  // file keeps its own file, line and column. With `entry`, the finding is
  // placed at value `value` of that entry (kWholeEntry: its first leaf).
  // A non-empty `detail` follows the result's text in the message.
  void failed(const QSKResult_22_9& result, const std::string& file, const std::string& entry = {},
              std::size_t value = kWholeEntry, const std::string& detail = {});
  // A warning `code` about value `value` of `entry` in the loaded file. It
  // names the places of `related` whose line is known (related_at).
  void warn(const char* code, std::string message, const std::string& entry,
            std::size_t value = kWholeEntry, std::vector<ConfigRelatedLocation> related = {});
  // A warning `code` at the element that writes component `up` before the
  // last of `entry`'s name (0: the last), or at the entry's first leaf when
  // that element cannot be found. With a `replacement`, the finding also
  // suggests it in place of that component, as the edits that make it.
  void warn_at_name(const char* code, std::string message, const std::string& entry, std::size_t up,
                    const std::string& replacement = {});
  // A finding without code or message at value `value` of `entry` (its
  // leaf), for a warning that is made later, if at all.
  ConfigFinding at_leaf(const std::string& entry, std::size_t value = kWholeEntry);
  // The text of `file` for finding where names are written, when it still
  // holds the bytes of `digest`; else a text that gives no places.
  static XmlNamePlaces name_places_of(const std::string& file, std::uint64_t digest);
  // Where value `value` of `entry` starts in the loaded file.
  LeafPlace place_of(const std::string& entry, std::size_t value = kWholeEntry);
  // Value `value` of `entry` in the loaded file as another place that a
  // warning names, `message` saying what is there; line 0 when unknown.
  ConfigRelatedLocation related_at(const std::string& entry, std::size_t value,
                                   std::string message);
  // " (line N)" for `place`, or nothing when its line is unknown.
  static std::string line_note(const ConfigRelatedLocation& place);

 private:
  void append(ConfigFinding finding);
  // Places `finding` at value `value` of `entry` in the loaded file.
  void place_at(ConfigFinding& finding, const std::string& entry, std::size_t value);

  QSKSequence<ConfigFinding>* sink_ = nullptr;
  QSKIDfwConfigFindingSink* stream_ = nullptr;
  std::string file_;
  QSKSmartPointer<QSKIConfigurationSourceInterface> source_;
  std::uint64_t digest_ = 0;            // of the loaded bytes of file_
  std::vector<std::string> looked_at_;  // the first kPlacesNamed
  std::size_t places_not_kept_ = 0;
  std::optional<XmlNamePlaces> names_;  // the loaded file's text, once a finding needs it
};

}  // namespace QSK::Framework::Remoting
