/*
 * Checks editor documents on one background thread. schedule files a job under its URI with a due
 * time; run takes the earliest one due, applies a pending environment, reads the text through the
 * component session and hands the result to done_. mutex_ guards the waiting jobs, the pending
 * environment and the two flags, but is released during the read and the callback. changed_ wakes
 * both the thread and drain.
 */
#include "tools/dfwconfig/lsp/check_worker.h"

#include <algorithm>
#include <cstdio>
#include <variant>

#include "platform/platform.h"
#include "qsk/environment.h"
#include "tools/dfwconfig/read_runner.h"
#include "tools/dfwconfig/standard_input.h"

namespace QSK::Tools::DfwConfig::Lsp {

using Framework::Remoting::NodeClassInfo;
using Framework::Remoting::SDAddrInfo;

CheckWorker::CheckWorker(ComponentSession& session, std::set<std::string> disabledCodes,
                         std::size_t keep, std::function<void(CheckResult&&)> done)
    : session_(session),
      disabledCodes_(std::move(disabledCodes)),
      keep_(keep),
      done_(std::move(done)),
      thread_([this] { run(); }) {}

// The join waits for a read in hand and its done_ call, so whatever done_ uses must outlive this
// destructor.
CheckWorker::~CheckWorker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void CheckWorker::schedule(CheckJob job, std::chrono::milliseconds delay) {
  {
    const std::lock_guard lock(mutex_);
    // Copied beforehand because the arguments of a call have no fixed order of evaluation: job
    // could be moved from before its URI is read.
    std::string uri = job.uri;
    // Replacing a job also restarts its delay. With 300 ms, edits at 0 and 200 ms lead to one
    // read, due at 500 ms.
    waiting_.insert_or_assign(std::move(uri),
                              Waiting{std::move(job), std::chrono::steady_clock::now() + delay});
  }
  changed_.notify_all();
}

// A read already in hand is not stopped, and its result still reaches done_.
void CheckWorker::forget(const std::string& uri) {
  {
    const std::lock_guard lock(mutex_);
    waiting_.erase(uri);
  }
  changed_.notify_all();
}

void CheckWorker::setEnvironment(std::vector<std::pair<std::string, std::string>> entries,
                                 std::vector<std::string> resources) {
  const std::lock_guard lock(mutex_);
  // Replaces an environment not yet applied as a whole. Nobody is notified, since it matters only
  // once a job is taken.
  environment_ = Environment{std::move(entries), std::move(resources)};
}

void CheckWorker::drain() {
  std::unique_lock lock(mutex_);
  for (auto& [uri, waiting] : waiting_) waiting.due = std::chrono::steady_clock::now();
  changed_.notify_all();
  // Must not be called from done_: running_ stays true until that callback returns, so the wait
  // would not end.
  changed_.wait(lock, [&] { return stopping_ || (waiting_.empty() && !running_); });
}

void CheckWorker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopping_) return;
    if (waiting_.empty()) {
      // Each wake goes back to the top, because jobs may have been added, replaced or dropped and
      // stopping_ set meanwhile.
      changed_.wait(lock);
      continue;
    }
    const auto first =
        std::min_element(waiting_.begin(), waiting_.end(),
                         [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
    if (first->second.due > std::chrono::steady_clock::now()) {
      changed_.wait_until(lock, first->second.due);
      continue;
    }
    CheckJob job = std::move(first->second.job);
    waiting_.erase(first);
    std::optional<Environment> environment = std::move(environment_);
    // Moving from an optional leaves it engaged; without the reset the next job would apply a
    // moved-from environment.
    environment_.reset();
    // Set under the same lock that removed the job, so drain cannot see an empty map while this
    // job is still to be read.
    running_ = true;
    lock.unlock();
    if (environment) {
      clearQSKEnv_22_9();
      for (const auto& [key, value] : environment->entries) setQSKEnvValue_22_9(key, value);
      for (const std::string& directory : environment->resources) {
        appendQSKEnv_22_9("Resource", directory);
      }
    }
    CheckResult result = check(job);
    done_(std::move(result));
    lock.lock();
    running_ = false;
    changed_.notify_all();
  }
}

CheckResult CheckWorker::check(const CheckJob& job) {
  CheckResult result;
  // Filled first, so that the early returns below still tell which job failed, with ran left
  // false.
  result.job = job;
  std::string error;
  // The component reads the text as it stands in the editor, by the name
  // of a private copy; the diagnostics show the document's own.
  const std::unique_ptr<QSK::Platform::PrivateCopy> copy =
      QSK::Platform::PrivateCopy::ofText(job.document->text(), error);
  if (!copy) {
    QSK::Platform::writeStandardError("dfwconfig lsp: " + job.name + ": " + error + "\n");
    return result;
  }
  ReaderObject object;
  DiagnosticCollector diagnostics(keep_, disabledCodes_);
  std::optional<ReadOutcome> outcome = runOneRead(
      session_, ReadRequest{job.operation, copy->path(), {}}, diagnostics, object, error);
  // Whatever the component wrote (trace lines) goes to standard error: the
  // protocol keeps standard output.
  std::fflush(stdout);
  if (!outcome) {
    QSK::Platform::writeStandardError("dfwconfig lsp: " + job.name + ": " + error + "\n");
    return result;
  }
  result.ran = true;
  if (const auto* records = std::get_if<QSKSequence<NodeClassInfo>>(&outcome->records)) {
    result.nodeClasses.assign(records->begin(), records->end());
  } else if (const auto* servers = std::get_if<QSKSequence<SDAddrInfo>>(&outcome->records)) {
    result.servers.assign(servers->begin(), servers->end());
  }
  // Comes before finishDiagnostics, so that these warnings are in the collector when the outcome's
  // diagnostics are made from it.
  if (job.nodeClasses) checkNodeClassesOf(*job.nodeClasses, object, diagnostics);
  finishDiagnostics(*outcome, diagnostics);
  // Has to precede the filter below, which compares with the document's name and not the copy's
  // path.
  showAs(*outcome, copy->path(), job.name);
  for (Diagnostic& diagnostic : outcome->diagnostics) {
    if (diagnostic.file.empty() || diagnostic.file == job.name) {
      result.diagnostics.push_back(std::move(diagnostic));
    }
  }
  return result;
}

// Needs a second read, of the NCC file. If that cannot be run, the reason goes to standard error
// and the RSM document keeps its other diagnostics.
void CheckWorker::checkNodeClassesOf(const NodeClassSource& source, const ReaderObject& rsm,
                                     DiagnosticCollector& diagnostics) {
  std::string error;
  std::unique_ptr<QSK::Platform::PrivateCopy> copy;
  if (source.document) {
    copy = QSK::Platform::PrivateCopy::ofText(source.document->text(), error);
    if (!copy) {
      QSK::Platform::writeStandardError("dfwconfig lsp: " + source.path + ": " + error + "\n");
      return;
    }
  }
  ReaderObject object;
  // The NCC file's own findings are its document's: not kept here.
  DiagnosticCollector own(0, disabledCodes_);
  // Without an open document copy is null and the file on disk is read under its own path.
  std::optional<ReadOutcome> ncc =
      runOneRead(session_, ReadRequest{findOperation("ncc"), copy ? copy->path() : source.path, {}},
                 own, object, error);
  std::fflush(stdout);
  if (!ncc) {
    QSK::Platform::writeStandardError("dfwconfig lsp: " + source.path + ": " + error + "\n");
    return;
  }
  // The warnings name the NCC file as the editor does.
  if (copy) ncc->file = source.path;
  checkNodeClasses(rsm, *ncc, diagnostics);
}

}  // namespace QSK::Tools::DfwConfig::Lsp
