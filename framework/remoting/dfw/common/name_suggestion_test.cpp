#include "framework/remoting/dfw/common/name_suggestion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QSK::Framework::Remoting {
namespace {

TEST(EditDistance, CountsInsertionsDeletionsSubstitutionsAndSwaps) {
  static const struct {
    const char* name;
    const char* a;
    const char* b;
    std::size_t distance;
  } cases[] = {
      {"equal", "check", "check", 0},
      {"both empty", "", "", 0},
      {"from empty", "", "ncc", 3},
      {"to empty", "ncc", "", 3},
      {"one substitution", "ncd", "ncc", 1},
      {"one deletion", "chek", "check", 1},
      {"one insertion", "--jsonn", "--json", 1},
      {"neighbours swapped", "chekc", "check", 1},
      {"swap and substitution", "sdcx", "dsc", 2},
      {"nothing in common", "frob", "rsm", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(edit_distance(c.a, c.b), c.distance) << c.name;
    EXPECT_EQ(edit_distance(c.b, c.a), c.distance) << c.name << " (reversed)";
  }
}

TEST(NearestName, SuggestsOnlyWhatIsCloseEnough) {
  const std::vector<std::string> commands{"rsm", "dsc", "sdc", "ncc", "check", "info"};
  const std::vector<std::string> options{"--json",      "--quiet",  "--set",    "--resource",
                                         "--component", "--strict", "--version"};
  static const struct {
    const char* name;
    const char* word;
    bool option;
    const char* nearest;
  } cases[] = {
      {"typo in a command", "chekc", false, "check"},
      {"one letter wrong, short word", "ncd", false, "ncc"},
      {"tie goes to the earlier candidate", "nsc", false, "dsc"},
      {"unrelated word", "frob", false, ""},
      {"far from every command", "validate", false, ""},
      {"case differs", "INFO", false, "info"},
      {"case differs, two letters", "Ncc", false, "ncc"},
      {"option without a letter", "--jsn", true, "--json"},
      {"option misspelt", "--stirct", true, "--strict"},
      {"long option a few edits away", "--componet", true, "--component"},
      {"unrelated option", "--bogus", true, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nearest_name(c.word, c.option ? options : commands), c.nearest) << c.name;
  }
  EXPECT_EQ(nearest_name("ncc", {}), "");
  EXPECT_EQ(nearest_name("ncc", commands), "") << "the word itself";
  const std::vector<std::string> names{"families", "Families"};
  EXPECT_EQ(nearest_name("FAMILIES", names), "families") << "case wins over distance; ties: first";
}

}  // namespace
}  // namespace QSK::Framework::Remoting
