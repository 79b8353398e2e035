// What the RSM reader does with a name at a place of the file, from the
// reader's rules table: hover texts and the names that completion offers.
#pragma once

#include <string>
#include <vector>

#include "tools/dfwconfig/lsp/xml_context.h"

namespace QSK::Tools::DfwConfig::Lsp {

// Markdown about the element named at `place` (which has a name): what the
// reader makes of it there (execution type, family, node class, services
// and the placement they get), with the entry pattern of its rule; or that
// the reader does nothing with it there, and the names it knows there.
std::string rsmHover(const XmlPlace& place);

// The names the reader knows for a child of the innermost element open at
// `place`, in the rules' order.
std::vector<std::string> rsmNamesAt(const XmlPlace& place);

}  // namespace QSK::Tools::DfwConfig::Lsp
