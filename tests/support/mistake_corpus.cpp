/*
 * Turns the .xml files of the mistakes directory into Mistake records, sorted by path and loaded
 * once per process. For each file, load keeps the whole text and then reads its last comment line
 * by line; says, ends and related lines attach to the finding above them. A missing comment, an
 * unknown line or an unknown read is reported as a test failure, and loading goes on.
 */
#include "tests/support/mistake_corpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/support/test_support.h"

namespace QSK::Testing {
namespace {

// What follows `key` on a line "key: ..." of the trailing comment.
bool valueOf(const std::string& line, const std::string& key, std::string& value) {
  // With key "read", the line "read: rsm" yields "rsm". Without a match `value` keeps what it
  // held.
  if (!line.starts_with(key + ": ")) return false;
  value = line.substr(key.size() + 2);
  return true;
}

// "<severity> <code> <line>:<column> [<entry>]".
bool parseFinding(const std::string& text, ExpectedFinding& finding) {
  std::istringstream in(text);
  std::string position;
  // Only these three fields are required. When no entry follows, the next extraction fails and
  // leaves it empty.
  if (!(in >> finding.severity >> finding.code >> position)) return false;
  in >> finding.entry;
  const std::size_t colon = position.find(':');
  if (colon == std::string::npos) return false;
  finding.line = std::stoi(position.substr(0, colon));
  finding.column = std::stoi(position.substr(colon + 1));
  return finding.severity == "warning" || finding.severity == "error";
}

Mistake load(const std::filesystem::path& file) {
  Mistake mistake;
  mistake.name = file.stem().string();
  std::ifstream in(file, std::ios::binary);
  mistake.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Searching from the end passes over comments that belong to the configuration itself. The
  // marker must stand alone at the end of its line.
  const std::size_t comment = mistake.text.rfind("<!--\n");
  if (comment == std::string::npos) {
    ADD_FAILURE() << file << ": no trailing comment with the expected findings";
    return mistake;
  }
  for (const std::string& line : splitLines(mistake.text.substr(comment + 5))) {
    std::string value;
    if (line == "-->") break;
    if (valueOf(line, "read", value)) {
      mistake.read = value;
    } else if (valueOf(line, "finding", value)) {
      ExpectedFinding finding;
      if (!parseFinding(value, finding)) ADD_FAILURE() << file << ": bad finding: " << line;
      // A finding that did not parse is added too, so that the lines after it attach to it and not
      // to the one before.
      mistake.findings.push_back(finding);
    } else if (!mistake.findings.empty() && valueOf(line, "says", value)) {
      mistake.findings.back().says.push_back(value);
    } else if (!mistake.findings.empty() && valueOf(line, "ends", value)) {
      mistake.findings.back().ends.push_back(value);
    } else if (!mistake.findings.empty() && valueOf(line, "related", value)) {
      mistake.findings.back().related.push_back(value);
    } else {
      // A says, ends or related line ahead of the first finding also lands here.
      ADD_FAILURE() << file << ": a line the corpus does not know: " << line;
    }
  }
  static const char* const kReads[] = {"rsm", "dsc", "sdc", "ncc"};
  if (std::find(std::begin(kReads), std::end(kReads), mistake.read) == std::end(kReads)) {
    ADD_FAILURE() << file << ": no read, or an unknown one: \"" << mistake.read << "\"";
  }
  return mistake;
}

}  // namespace

std::string ExpectedFinding::summary() const {
  // Without an entry the result still ends in a space, as in "warning unknown-name 5:7 ".
  return severity + " " + code + " " + std::to_string(line) + ":" + std::to_string(column) + " " +
         entry;
}

bool Mistake::errs() const {
  return std::any_of(findings.begin(), findings.end(),
                     [](const ExpectedFinding& f) { return f.severity == "error"; });
}

bool Mistake::warns() const {
  return std::any_of(findings.begin(), findings.end(),
                     [](const ExpectedFinding& f) { return f.severity == "warning"; });
}

std::string Mistake::textWith(const std::string& loopBack) const {
  std::string out = text;
  // The search resumes where the replacement starts, so `loopBack` must not contain "{L}" itself.
  for (std::size_t at = out.find("{L}"); at != std::string::npos; at = out.find("{L}", at)) {
    out.replace(at, 3, loopBack);
  }
  return out;
}

const std::vector<Mistake>& mistakeCorpus() {
  static const std::vector<Mistake> corpus = [] {
    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::directory_iterator(QSK_TESTS_DIR "/mistakes")) {
      if (item.path().extension() == ".xml") files.push_back(item.path());
    }
    // A directory iterator gives its entries in no specified order.
    std::sort(files.begin(), files.end());
    std::vector<Mistake> loaded;
    for (const auto& file : files) loaded.push_back(load(file));
    return loaded;
  }();
  return corpus;
}

}  // namespace QSK::Testing
