// What the DSC reader made of an SD-server value: hover texts from the
// records of the last read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/remoting/dfw/generated/dfwconfigreader_types.h"

namespace QSK::Tools::DfwConfig::Lsp {

// Markdown about the SD server of the leaf that holds byte `offset` of
// `text`: its addresses as the reader resolved them, from `servers`, the
// records of the last read of this text (null: none, and `unread` says
// why). Nullopt where no leaf is.
std::optional<std::string> dscHover(std::string_view text, std::size_t offset,
                                    const std::vector<Framework::Remoting::SDAddrInfo>* servers,
                                    std::string_view unread);

}  // namespace QSK::Tools::DfwConfig::Lsp
