// Writes a valid RSM, NCC, DSC or SDC configuration file of a given number of
// values, deterministic from a seed. DSC files hold numeric IPv4 addresses of
// the documentation ranges and the loop-back address only.
//
//   gen_config rsm|ncc|dsc|sdc VALUES SEED OUTPUT
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace {

// Upper limit of values in one RSM group or one DSC site.
constexpr int kValuesPerEntry = 100;
constexpr const char* kExecutionTypes[] = {"local", "localunique", "remote", "remoteunique",
                                           "client"};

// The engine's raw output is fixed by the standard, so files do not depend on
// the standard library's distributions.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : engine_(seed) {}
  // Gives 0 to bound - 1 by remainder, so bound must not be 0. Each call takes one engine output,
  // so adding or reordering calls changes everything generated after them for the same seed.
  std::uint64_t below(std::uint64_t bound) { return engine_() % bound; }
  std::string token(int length) {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string text;
    // sizeof counts the terminating null, hence the - 1, which leaves 36 characters to choose
    // from.
    for (int i = 0; i < length; ++i) text += kAlphabet[below(sizeof kAlphabet - 1)];
    return text;
  }

 private:
  std::mt19937_64 engine_;
};

void writeRsm(std::ostream& out, std::uint64_t values, Generator& gen) {
  out << "  <RSM>\n";
  std::uint64_t written = 0;
  // The execution type cycles by 5 and the placement by 3, so all 15 combinations occur before
  // group 15 repeats group 0.
  for (std::uint64_t group = 0; written < values; ++group) {
    const char* exec = kExecutionTypes[group % 5];
    // The last group takes what is left: 250 values give groups of 100, 100 and 50.
    const std::uint64_t count = std::min<std::uint64_t>(kValuesPerEntry, values - written);
    std::string open, close;
    switch (group % 3) {
      case 0:
        open = "    <" + std::string(exec) + ">\n";
        close = "    </" + std::string(exec) + ">\n";
        break;
      case 1:
        // The node_class_name comes ahead of the services, as a reader that resolves it while
        // walking needs. It is not counted as a value.
        open = "    <" + std::string(exec) + "><families><fam" + std::to_string(group) +
               ">\n      <node_class_name>nc" + std::to_string(group % 50) + "</node_class_name>\n";
        close = "    </fam" + std::to_string(group) + "></families></" + exec + ">\n";
        break;
      default:
        open = "    <" + std::string(exec) + "><node_classes><nc" + std::to_string(group) + ">\n";
        close = "    </nc" + std::to_string(group) + "></node_classes></" + exec + ">\n";
        break;
    }
    out << open;
    for (std::uint64_t i = 0; i < count; ++i, ++written) {
      // One name in a thousand is a pattern, which the reader tests.
      const bool pattern = written % 1000 == 999;
      // The running number alone keeps the names distinct, whatever the token. Patterns fall on
      // svc999, svc1999 and so on, so a file of fewer than 1000 values has none.
      out << "      <services>svc" << written << '_' << gen.token(6) << (pattern ? "*" : "")
          << "</services>\n";
    }
    out << close;
  }
  out << "  </RSM>\n";
}

void writeNcc(std::ostream& out, std::uint64_t values, Generator& gen) {
  out << "  <node_classes>\n";
  for (std::uint64_t written = 0, nc = 0; written < values; ++nc) {
    const std::string tag = "nc" + std::to_string(nc) + '_' + gen.token(4);
    out << "    <" << tag << ">\n";
    out << "      <max_processes type=\"int\">" << 1 + gen.below(256) << "</max_processes>\n";
    ++written;
    // Both elements count as values, so an odd total ends with a class that has no description: 3
    // values give nc0 both elements and nc1 only max_processes.
    if (written < values) {
      // The blanks around the text give a reader something to trim.
      out << "      <description>  Node class " << nc << " of " << gen.token(8)
          << "  </description>\n";
      ++written;
    }
    out << "    </" << tag << ">\n";
  }
  out << "  </node_classes>\n";
}

// Each of the four outcomes has an equal share. The loop-back case takes one draw from the engine
// and the others two.
std::string address(Generator& gen) {
  switch (gen.below(4)) {
    case 0:
      return "192.0.2." + std::to_string(gen.below(256));
    case 1:
      return "198.51.100." + std::to_string(gen.below(256));
    case 2:
      return "203.0.113." + std::to_string(gen.below(256));
    default:
      return "127.0.0.1";
  }
}

void writeDsc(std::ostream& out, std::uint64_t values, Generator& gen) {
  out << "  <sd_servers>\n";
  for (std::uint64_t written = 0, entry = 0; written < values; ++entry) {
    out << "    <site" << entry << ">\n";
    for (int i = 0; i < kValuesPerEntry && written < values; ++i, ++written) {
      // C++17 evaluates the operands of << from left to right, which fixes the order of the draws
      // within this statement. Ports run from 1024 to 61023.
      out << "      <server>" << address(gen) << '!' << 1024 + gen.below(60000) << ','
          << address(gen) << '!' << 1024 + gen.below(60000) << "</server>\n";
    }
    out << "    </site" << entry << ">\n";
  }
  out << "  </sd_servers>\n";
}

void writeSdc(std::ostream& out, std::uint64_t values, Generator& gen) {
  out << "  <rk_paths>\n";
  for (std::uint64_t i = 0; i < values; ++i) {
    out << "    <var" << i << ">  /opt/rk/" << gen.token(10) << "/bin  </var" << i << ">\n";
  }
  out << "  </rk_paths>\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: gen_config rsm|ncc|dsc|sdc VALUES SEED OUTPUT\n");
    return 2;
  }
  const std::string_view kind = argv[1];
  // Text that is not a number gives 0, and the file then holds only the empty section of its kind.
  const std::uint64_t values = std::strtoull(argv[2], nullptr, 10);
  Generator gen(std::strtoull(argv[3], nullptr, 10));
  std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration>\n";
  if (kind == "rsm") {
    writeRsm(out, values, gen);
  } else if (kind == "ncc") {
    writeNcc(out, values, gen);
  } else if (kind == "dsc") {
    writeDsc(out, values, gen);
  } else if (kind == "sdc") {
    writeSdc(out, values, gen);
  } else {
    std::fprintf(stderr, "gen_config: unknown kind '%s'\n", argv[1]);
    return 2;
  }
  out << "</configuration>\n";
  // Closing flushes the buffer, so the test below also catches a write that fails only at that
  // point, as well as a file that did not open.
  out.close();
  if (!out) {
    std::fprintf(stderr, "gen_config: cannot write %s\n", argv[4]);
    return 1;
  }
  return 0;
}
