// Standard input as a FILE: the component reads a copy of it by the copy's
// name, and the outcome shows the name the user gave it instead.
#pragma once

#include <cstdint>
#include <string>

#include "tools/dfwconfig/operations.h"

namespace QSK::Tools::DfwConfig {

// No more of standard input is copied: the configuration manager refuses
// far smaller files unless told otherwise.
inline constexpr std::uint64_t kMaxStandardInputBytes = std::uint64_t{1} << 30;

// The copy of standard input that the reads get, and the name to show.
struct ShownInput {
  std::string path;
  std::string name;
};

// Replaces every mention of `path` (the copy of standard input) in
// `outcome` by `name`: its file, the result's parameters (and so its text),
// and the files and messages of its diagnostics and the files of their
// corrections and related places. The outcome keeps `path` as where its
// file's text can be read again.
void showAs(ReadOutcome& outcome, const std::string& path, const std::string& name);

}  // namespace QSK::Tools::DfwConfig
