// What the NCC reader does with a name at a place of the file: hover texts
// from the records of the last read, and the names that completion offers.
#pragma once

#include <string>
#include <vector>

#include "framework/remoting/dfw/generated/dfwconfigreader_types.h"
#include "tools/dfwconfig/lsp/xml_context.h"

namespace QSK::Tools::DfwConfig::Lsp {

// Markdown about the element named at `place` (which has a name): the
// node class it belongs to and what the reader makes of it (its limit and
// description as `records`, the last read of the text as it stands, give
// them; null: no read), an attribute, or why the reader ignores it.
std::string nccHover(const XmlPlace& place,
                     const std::vector<Framework::Remoting::NodeClassInfo>* records);

// The names the reader looks at for a child of the innermost element open
// at `place`.
std::vector<std::string> nccNamesAt(const XmlPlace& place);

}  // namespace QSK::Tools::DfwConfig::Lsp
