// QSKIDfwConfigFindingsInterface, offered beside the reader interface by the
// same service object: it lets a checking tool learn, in addition to a read's
// result, every problem the read found in its file and where.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qsk/sequence.h"
#include "qsk/service_interface.h"

namespace QSK::Framework::Remoting {

// One edit of a suggested correction: `text`, which starts at `line` and
// `column` of `file`, becomes `replacement`.
struct ConfigReplacement {
  std::string file;
  std::int32_t line = 0;    // 1-based
  std::int32_t column = 0;  // 1-based, in characters
  std::string text;         // the text to replace, as the file has it
  std::string replacement;  // the text to put in its place

  friend bool operator==(const ConfigReplacement&, const ConfigReplacement&) = default;
};

// Another place that a finding's message speaks of: where a name was given
// first, or the entry that comes too late.
struct ConfigRelatedLocation {
  std::string file;
  std::int32_t line = 0;    // 1-based line of the start tag of the leaf element
  std::int32_t column = 0;  // 1-based, in characters; 0 when unknown
  std::string message;      // what is there, short: "first given here"

  friend bool operator==(const ConfigRelatedLocation&, const ConfigRelatedLocation&) = default;
};

// One problem found in a configuration file while it was read.
struct ConfigFinding {
  bool error = false;       // true: an error (the read failed); false: a warning
  std::string code;         // "DfwConfigReaderErrors.106", "QSKConfigurationErrors.3",
                            // or a warning's kebab-case code such as "unknown-name"
  std::string message;      // one line, for people
  std::string file;         // the file concerned; empty when unknown
  std::int32_t line = 0;    // 1-based line of the start tag of the leaf element; 0 unknown
  std::int32_t column = 0;  // 1-based column; 0 when unknown
  std::string entry;        // the entry name concerned; empty when unknown
  // The correction the message suggests, as the edits that make it, all to
  // be applied together (a misspelt element's name in its start and its end
  // tag), in the order they appear in the file; empty when there is none.
  std::vector<ConfigReplacement> replacements = {};
  // QSK::contentDigest (qsk/content_digest.h) of the bytes of `file` that
  // `line` and `column` describe, for a tool that shows the line to check
  // that the file still holds them; 0 when not known.
  std::uint64_t source_digest = 0;
  // The other places the message names, in the order it names them, each
  // in the bytes that `source_digest` describes; empty when it names none
  // or none of them is known.
  std::vector<ConfigRelatedLocation> related = {};

  friend bool operator==(const ConfigFinding&, const ConfigFinding&) = default;
};

// Receives findings one at a time, as a read finds them.
class QSKIDfwConfigFindingSink {
 public:
  virtual void found(ConfigFinding finding) = 0;

 protected:
  ~QSKIDfwConfigFindingSink() = default;
};

// Narrowable from the same service object as QSKIDfwConfigReaderInterface.
class QSKIDfwConfigFindingsInterface : public QSKIServiceInterface {
 public:
  static constexpr QSKUUID kInterfaceId{{0xAC, 0x2E, 0x31, 0x38, 0xDC, 0x2E, 0x41, 0x42, 0xB9, 0xC3,
                                         0x90, 0xD7, 0x64, 0x61, 0x8D, 0x2F}};
  static constexpr const char* kInterfaceName = "QSK.Framework.Remoting.QSKIDfwConfigFindings";

  // From now on every read on this reader object also appends to `*findings`
  // what it found in its file: its failure, located where that can be known,
  // and the warnings. Null stops collecting. The records, result and trace
  // output of the reads are the same with or without collecting. `findings`
  // must outlive the reads that use it; the reader never clears it.
  virtual void collect_findings(QSKSequence<ConfigFinding>* findings) = 0;
  // The same, but each finding goes to `sink` as soon as it is found, so
  // that the reader keeps none; null stops. Replaces a sequence given to
  // collect_findings, and the other way round. `sink` must outlive the
  // reads that use it.
  virtual void stream_findings(QSKIDfwConfigFindingSink* sink) = 0;
  // After a read_rsm on this object that collected findings: appends to
  // `findings` an "unknown-node-class" warning for each node class that its
  // file names (a family's node_class_name, a group in node_classes) and that
  // is none of `defined`, where the file names it, with the nearest of
  // `defined` as a suggestion. `definer` says where `defined` came from, for
  // the message ("the NCC file /etc/qsk/NCC.xml").
  virtual void check_node_classes(const QSKSequence<std::string>& defined,
                                  const std::string& definer,
                                  QSKSequence<ConfigFinding>& findings) = 0;

 protected:
  ~QSKIDfwConfigFindingsInterface() = default;
};

}  // namespace QSK::Framework::Remoting
