// One read as dfwconfig runs it: on a new reader object, with the
// component's findings streamed into a collector of diagnostics.
#pragma once

#include <optional>
#include <string>

#include "tools/dfwconfig/component_session.h"
#include "tools/dfwconfig/diagnostics.h"
#include "tools/dfwconfig/operations.h"

namespace QSK::Tools::DfwConfig {

// Runs `request` on a new reader object of `session`, left in `object` (an
// RSM reader knows the node classes its file named), handing each finding
// to `diagnostics` as it is found. The outcome has no diagnostics yet
// (finishDiagnostics). Returns nullopt and stores why in `error` when no
// reader can be had or the read raises ("read_rsm raised: ..."). Writes
// nothing itself: what the component wrote is still in stdout's buffer.
std::optional<ReadOutcome> runOneRead(ComponentSession& session, const ReadRequest& request,
                                      DiagnosticCollector& diagnostics, ReaderObject& object,
                                      std::string& error);

// The node classes of the RSM file read by `rsm` against those of the NCC
// read `ncc`, when that succeeded: the warnings, at the RSM file's leaves,
// join `diagnostics`.
void checkNodeClasses(const ReaderObject& rsm, const ReadOutcome& ncc,
                      DiagnosticCollector& diagnostics);

// Gives `outcome` what `diagnostics` collected: a failure the component
// did not report as a finding gets one from the result; the counts, the
// kept diagnostics and the files.
void finishDiagnostics(ReadOutcome& outcome, DiagnosticCollector& diagnostics);

}  // namespace QSK::Tools::DfwConfig
