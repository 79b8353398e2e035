// The names the NCC reader looks at and the limit it gives a node class the
// file sets none for: one definition for the reader and for the tool's
// language server (hover and completion), which includes it too.
#pragma once

#include <cstdint>

namespace QSK::Framework::Remoting {

// The process limit of a node class whose entries set none.
inline constexpr std::int32_t kNccDefaultMaxProcesses = 64;
// Two of the built-in node classes; the third is named like the local host.
inline constexpr const char* kNccDefaultNodeClass = "__default_nc__";
// Entries of this node class are ignored: the built-in one stays as it is.
inline constexpr const char* kNccSystemNodeClass = "__system_nc__";
// The first component of an entry name; the reader does not examine it, its
// checks expect it.
inline constexpr const char* kNccGroup = "node_classes";
// The attributes, by the last component of an entry name.
inline constexpr const char* kNccMaxProcesses = "max_processes";
inline constexpr const char* kNccDescription = "description";

}  // namespace QSK::Framework::Remoting
