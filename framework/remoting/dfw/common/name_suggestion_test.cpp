/*
 * Checks the distance between two names and the choice of the nearest one. The first test pins
 * distances worked out by hand, and the second pins which misspelt commands and options get a
 * suggestion and which get none. The third compares answers for random names with a plain search
 * built on edit_distance, so it relies on the first for the distances themselves.
 */
#include "framework/remoting/dfw/common/name_suggestion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace QSK::Framework::Remoting {
namespace {

TEST(EditDistance, CountsInsertionsDeletionsSubstitutionsAndSwaps) {
  // The last pair has 71 and 70 characters, beyond the 64 cells that a row has on the stack, so
  // its rows go to the heap in both directions; dropping "es" and adding "y" makes the 3.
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
      {"longer than the rows kept on the stack",
       "node_classes.bignode.max_processes.node_classes.bignode.max_processes.x",
       "node_classes.bignode.max_processes.node_classes.bignode.max_process.xy", 3},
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
    // Empty when nothing is close enough. "nsc" is one edit from both "dsc" and "ncc", so the
    // order of the commands decides.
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
  // An exact match wins with distance 0, which is then refused, so a correct name draws no
  // suggestion.
  EXPECT_EQ(nearest_name("ncc", commands), "") << "the word itself";
  const std::vector<std::string> names{"families", "Families"};
  // By distance "Families" would win with 7 substitutions against 8, but the pass that ignores
  // case runs first and takes candidates in order.
  EXPECT_EQ(nearest_name("FAMILIES", names), "families") << "case wins over distance; ties: first";
}

// nearest_name leaves distances beyond what it could accept inexact and skips
// candidates that cannot win; its answer must still be the one that every
// distance computed in full gives.
TEST(NearestName, AnswersAsIfEveryDistanceWereComputedInFull) {
  const auto reference = [](const std::string& word, const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
      // The sizes must agree before std::equal runs, as it reads as many characters from the
      // candidate as the word has.
      if (candidate != word && candidate.size() == word.size() &&
          std::equal(word.begin(), word.end(), candidate.begin(),
                     [](char x, char y) { return std::tolower(x) == std::tolower(y); })) {
        return candidate;
      }
    }
    const std::string* best = nullptr;
    std::size_t best_distance = 0;
    for (const std::string& candidate : candidates) {
      const std::size_t distance = edit_distance(word, candidate);
      if (best == nullptr || distance < best_distance) {
        best = &candidate;
        best_distance = distance;
      }
    }
    if (best == nullptr) return std::string();
    const std::size_t longer = std::max(word.size(), best->size());
    // With a longer name of 8 characters, 3 edits pass (9 <= 9); with 7 they do not (9 <= 8
    // fails).
    return best_distance > 0 && best_distance * 3 <= longer + 1 ? *best : std::string();
  };
  // The fixed seed lets a failing round come up again on the next run.
  std::mt19937 random(20270102);
  const auto word_of = [&random](std::size_t longest) {
    std::string word(random() % (longest + 1), 'a');
    // Five characters, all found in the fixed names below, make near misses and ties frequent.
    for (char& c : word) c = "abcs_"[random() % 5];
    return word;
  };
  int suggested = 0;
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::string> candidates{"services", "families", "node_classes"};
    const std::size_t extra = random() % 6;
    for (std::size_t i = 0; i < extra; ++i) candidates.push_back(word_of(12));
    std::shuffle(candidates.begin(), candidates.end(), random);
    // Odd rounds add up to two characters to a candidate, so a close name exists; when none is
    // added, the word is itself a candidate and the answer must be empty.
    const std::string word = round % 2 == 0 ? word_of(14) : candidates[0] + word_of(2);
    const std::string expected = reference(word, candidates);
    suggested += expected.empty() ? 0 : 1;
    ASSERT_EQ(nearest_name(word, candidates), expected) << "word \"" << word << "\"";
  }
  EXPECT_GT(suggested, 1000) << "the cases should exercise suggestions, not only refusals";
}

}  // namespace
}  // namespace QSK::Framework::Remoting
