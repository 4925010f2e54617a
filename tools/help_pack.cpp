// korvand_help_pack OUT.hlp OUT.lex SOURCE...: packs the help source files, in the order given,
// into the help text and its lexicon (data/help/README.md tells the source format).

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "editors/help_text.h"

namespace {

bool write(const char* path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  namespace help = korvand::editors::help;
  // Four arguments are the least: the program's name, both outputs and one source.
  if (argc < 4) {
    std::cerr << "usage: korvand_help_pack OUT.hlp OUT.lex SOURCE...\n";
    return 2;
  }
  std::vector<std::string> lines;
  for (int i = 3; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The iterators read the buffer directly and leave the stream's state alone, so a file that
    // failed to open still shows its fail bit here without an end-of-file bit.
    if (!in && !in.eof()) {
      std::cerr << argv[i] << ": cannot be read\n";
      return 1;
    }
    std::string error;
    const auto source = help::read_help_source(text, error);
    if (!source) {
      std::cerr << argv[i] << ":" << error << "\n";
      return 1;
    }
    // Lines are gathered in argument order, so the order of the sources on the command line
    // decides the order in the packed text.
    lines.insert(lines.end(), source->begin(), source->end());
  }
  std::string error;
  const auto packed = help::pack_help(lines, error);
  if (!packed) {
    std::cerr << "korvand_help_pack: " << error << "\n";
    return 1;
  }
  // Both outputs are opened only after every source has been read and packed, so a source error
  // leaves earlier outputs untouched. If the first write fails, the second is not tried.
  if (!write(argv[1], packed->text) || !write(argv[2], packed->lexicon)) {
    std::cerr << "korvand_help_pack: cannot write " << argv[1] << " or " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
