// The four read operations of the reader interface, as dfwconfig runs them,
// and what one read hands back.
#pragma once

#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/remoting/dfw/generated/dfwconfigreader_interface.h"
#include "qsk/result.h"
#include "qsk/sequence.h"
#include "tools/dfwconfig/diagnostics.h"

namespace QSK::Tools::DfwConfig {

struct Operation;

// The records of one read; the alternative matches the operation.
using RecordList = std::variant<
    QSKSequence<Framework::Remoting::RSMService>, QSKSequence<Framework::Remoting::SDAddrInfo>,
    QSKSequence<Framework::Remoting::RKPathInfo>, QSKSequence<Framework::Remoting::NodeClassInfo>>;

// Where the file of a read of check came from.
struct FileSource {
  enum class Kind {
    kUnstated,     // not check's to say: the caller named the file
    kDirectory,    // DIR/NAME of check DIR
    kMissing,      // DIR holds no NAME, so the read was not run
    kFramework,    // check without DIR: to be told by what the read found
    kEnvironment,  // the file the framework environment key names
    kDefault,      // the read's default name
    kNone,         // no key set and no default: no file
  };
  Kind kind = Kind::kUnstated;
  std::string key;       // the environment key of the read (all but kUnstated)
  std::string name;      // the default name (kDefault)
  std::string resource;  // the Resource directory the default was found in; empty: elsewhere
};

// What one read returned.
struct ReadOutcome {
  const Operation* operation = nullptr;
  std::string file;  // the file-name argument as the read left it (UTF-8)
  QSKResult_22_9 result;
  RecordList records;
  // What was found in the file, in file, line and column order (less what
  // a limit of the documents leaves out).
  std::vector<Diagnostic> diagnostics;
  // Every diagnostic found, also those a limit leaves out, and their files.
  DiagnosticCounts found;
  std::set<std::string> files = {};
  // Where the text of `file` can be read again when it is not `file` itself
  // (the copy of standard input); empty otherwise.
  std::string sourcePath;
  // False for a read that was not run (check DIR without its file): it has
  // no result and no records.
  bool ran = true;
  FileSource source = {};

  std::size_t recordCount() const;
};

// One read to run: the operation, its file-name argument (UTF-8; empty:
// none) and the tool's own diagnostics about it.
struct ReadRequest {
  const Operation* operation = nullptr;
  std::string file;
  std::vector<Diagnostic> diagnostics;
  FileSource source = {};  // kMissing: not to be run
};

struct Operation {
  const char* command;         // the command word: "ncc"
  const char* name;            // the operation: "read_ncc"
  const char* fileName;        // the file that check looks for in its directory
  const char* environmentKey;  // the framework environment key naming the file
  const char* defaultFile;     // the file the read takes when the key is not set; "": none
  // Calls the read on `reader` with `file` (UTF-8; empty: none) and a new,
  // empty sequence. Exceptions of the read pass to the caller.
  // The outcome has no diagnostics yet.
  ReadOutcome (*read)(const Operation& self,
                      Framework::Remoting::QSKIDfwConfigReaderInterface& reader,
                      const std::string& file);
};

// rsm, dsc, sdc, ncc: the order in which check runs them.
std::span<const Operation> operations();
// The operation of `command`, or null.
const Operation* findOperation(std::string_view command);

}  // namespace QSK::Tools::DfwConfig
