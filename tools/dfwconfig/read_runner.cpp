/*
 * Runs a single read on a fresh reader object and gathers its diagnostics. Findings stream from
 * the component through a sink into the collector during the read; for an RSM file, a check
 * against the node classes of an NCC read can add more. finishDiagnostics comes last, as it copies
 * the collected counts and diagnostics into the outcome.
 */
#include "tools/dfwconfig/read_runner.h"

#include <exception>
#include <utility>
#include <variant>

namespace QSK::Tools::DfwConfig {
namespace {

using Framework::Remoting::ConfigFinding;

// Hands the findings of the reader object's reads to `collector` as they are
// found, while this lives, raising or not.
class FindingsCollection final : public Framework::Remoting::QSKIDfwConfigFindingSink {
 public:
  // Keeps references only, so the reader object and the collector must outlive this.
  FindingsCollection(const ReaderObject& object, DiagnosticCollector& collector)
      : object_(object), collector_(collector) {
    if (object_.findings) object_.findings->stream_findings(this);
  }
  // Detaches the sink, so that the reader object, which lives on with the caller, keeps no pointer
  // to a destroyed one.
  ~FindingsCollection() {
    if (object_.findings) object_.findings->stream_findings(nullptr);
  }
  FindingsCollection(const FindingsCollection&) = delete;
  FindingsCollection& operator=(const FindingsCollection&) = delete;

  void found(ConfigFinding finding) override {
    collector_.addFinding(diagnosticOf(std::move(finding)));
  }

 private:
  const ReaderObject& object_;
  DiagnosticCollector& collector_;
};

}  // namespace

std::optional<ReadOutcome> runOneRead(ComponentSession& session, const ReadRequest& request,
                                      DiagnosticCollector& diagnostics, ReaderObject& object,
                                      std::string& error) {
  if (!session.newReader(object, error)) return std::nullopt;
  try {
    // Declared inside the try block: when the read raises, unwinding detaches the sink before a
    // handler runs, and the findings collected so far stay in `diagnostics`.
    FindingsCollection collection(object, diagnostics);
    return request.operation->read(*request.operation, *object.reader, request.file);
  } catch (const std::exception& e) {
    error = std::string(request.operation->name) + " raised: " + e.what();
  } catch (...) {
    error = std::string(request.operation->name) + " raised: an exception of unknown type";
  }
  return std::nullopt;
}

void checkNodeClasses(const ReaderObject& rsm, const ReadOutcome& ncc,
                      DiagnosticCollector& diagnostics) {
  // A failed NCC read gives no reliable list of classes to compare with. `ncc` must come from an
  // NCC read, since std::get below throws for records of another type.
  if (!rsm.findings || !ncc.result.ok()) return;
  QSKSequence<std::string> defined;
  for (const Framework::Remoting::NodeClassInfo& record :
       std::get<QSKSequence<Framework::Remoting::NodeClassInfo>>(ncc.records)) {
    defined.append(record.nodeClass);
  }
  const std::string definer =
      ncc.file.empty() ? std::string("the built-in node classes (this check has no NCC file)")
                       : "the NCC file of this check (" + ncc.file + ")";
  QSKSequence<ConfigFinding> found;
  rsm.findings->check_node_classes(defined, definer, found);
  for (const ConfigFinding& finding : found) diagnostics.add(diagnosticOf(finding));
}

void finishDiagnostics(ReadOutcome& outcome, DiagnosticCollector& diagnostics) {
  // Only when no error was collected: a failure already reported as a finding would otherwise
  // appear twice.
  if (!outcome.result.ok() && diagnostics.found().errors == 0) {
    diagnostics.add(diagnosticOfResult(outcome.result, outcome.file));
  }
  // Taken after the addition above, so that the counts include it.
  outcome.found = diagnostics.found();
  outcome.diagnostics = diagnostics.finish(outcome.file, outcome.files);
}

}  // namespace QSK::Tools::DfwConfig
