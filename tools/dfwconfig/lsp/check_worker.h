// The thread that reads documents through the component: one read at a
// time (the component session is the process's kernel and used from one
// thread), each after its debounce delay, the newest text of a document
// replacing an older one that waits.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/dfwconfig/component_session.h"
#include "tools/dfwconfig/lsp/text_document.h"
#include "tools/dfwconfig/operations.h"

namespace QSK::Tools::DfwConfig::Lsp {

// Where the node classes of an RSM document are defined: the workspace's
// NCC file, as an editor holds it (`document`) or, when it is not open, on
// disk.
struct NodeClassSource {
  std::string path;
  std::shared_ptr<const TextDocument> document;  // null: the file at `path`
};

// One document's text to read.
struct CheckJob {
  std::string uri;
  std::string name;  // the file the diagnostics name: the document's path
  const Operation* operation = nullptr;
  std::shared_ptr<const TextDocument> document;  // the text as it stood
  std::int64_t version = 0;
  std::uint64_t generation = 0;  // the server's count of the document's changes
  // For an RSM document: its node classes are checked against these.
  std::optional<NodeClassSource> nodeClasses;
};

// What a job's read found (only findings of the job's own file), and for
// hover the records of an NCC or DSC read (those of RSM, as large as its
// file, are not kept).
struct CheckResult {
  CheckJob job;
  std::vector<Diagnostic> diagnostics;
  bool ran = false;  // false: the read could not be run
  std::vector<Framework::Remoting::NodeClassInfo> nodeClasses;
  std::vector<Framework::Remoting::SDAddrInfo> servers;
};

class CheckWorker {
 public:
  // Runs reads on `session` with the warnings of `disabledCodes` dropped,
  // keeping the first `keep` diagnostics of each document (file order);
  // hands each result to `done` on the worker's thread.
  CheckWorker(ComponentSession& session, std::set<std::string> disabledCodes, std::size_t keep,
              std::function<void(CheckResult&&)> done);
  // Stops after the read in hand; jobs waiting are dropped.
  ~CheckWorker();
  CheckWorker(const CheckWorker&) = delete;
  CheckWorker& operator=(const CheckWorker&) = delete;

  // Reads `job` after `delay`, in place of a job of its document that waits.
  void schedule(CheckJob job, std::chrono::milliseconds delay);
  // Drops the waiting job of `uri`.
  void forget(const std::string& uri);
  // The framework environment of the reads from the next one on: the
  // entries and Resource directories given, in order.
  void setEnvironment(std::vector<std::pair<std::string, std::string>> entries,
                      std::vector<std::string> resources);
  // Runs the jobs that wait at once, and waits until none waits or runs.
  void drain();

 private:
  struct Waiting {
    CheckJob job;
    std::chrono::steady_clock::time_point due;
  };
  struct Environment {
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> resources;
  };

  void run();
  CheckResult check(const CheckJob& job);
  // The unknown-node-class warnings of the RSM read that `rsm` made
  // against the NCC file of `source`, into `diagnostics`.
  void checkNodeClassesOf(const NodeClassSource& source, const ReaderObject& rsm,
                          DiagnosticCollector& diagnostics);

  ComponentSession& session_;
  const std::set<std::string> disabledCodes_;
  const std::size_t keep_;
  const std::function<void(CheckResult&&)> done_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Waiting> waiting_;  // by URI
  std::optional<Environment> environment_;  // to apply before the next read
  bool running_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: starts when the rest is ready
};

}  // namespace QSK::Tools::DfwConfig::Lsp
