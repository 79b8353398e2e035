// The JSON documents that dfwconfig writes, as the tool tests take them.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/tool/tool_runner.h"

namespace QSK::Testing {

// The document on the standard output of `r`; a failure of the test, and a
// discarded value, when that is no JSON.
inline nlohmann::ordered_json parsedOutput(const ProcessResult& r) {
  nlohmann::ordered_json document = nlohmann::ordered_json::parse(r.out, nullptr, false);
  EXPECT_FALSE(document.is_discarded()) << describe(r);
  return document;
}

}  // namespace QSK::Testing
