// Arbitrary bytes as a data file, read by READ as a FLOAT array with room for every line and as
// a CHAR array of the file's size. Every FLOAT element must be a finite number; what WRITE then
// writes (seven significant digits) must read back to the values within that precision, and be
// written the same again. The CHAR array must hold the file's bytes, and WRITE give exactly them.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "language/codes.h"
#include "language/data_files.h"
#include "language/expression_plan.h"
#include "language/expressions.h"
#include "language/random.h"
#include "language/strings.h"
#include "language/syntax.h"
#include "language/tokens.h"
#include "language/variables.h"
#include "render/screen.h"

namespace {

namespace language = korvand::language;
namespace fs = std::filesystem;

void check(bool condition) {
  if (!condition) std::abort();
}

struct Channel : korvand::platform::BreakChannel {
  int code = 0;
  void raise(int c) override {
    if (code == 0) code = c;
  }
  bool key_waiting() override { return code != 0; }
};

const fs::path& work_directory() {
  static const fs::path path = [] {
    fs::path made = fs::temp_directory_path() / ("korvand-fuzz-" + std::to_string(getpid()));
    fs::create_directories(made);
    return made;
  }();
  return path;
}

std::string file_text(const std::string& name) {
  std::ifstream file(work_directory() / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// One run of statements with its own variables, as a display runs them.
struct Run {
  Channel channel;
  korvand::render::Screen screen{};
  language::RunContext context{channel, screen, {}};
  language::AnimationGlobals globals;
  language::DrawState draw_state;
  language::VariableSet set = language::create_variable_set(&globals, context);

  void statement(std::string text) {
    const std::optional<language::TokenLine> tokens = language::tokenize_line(text);
    check(tokens.has_value());
    const language::LineRef line{*tokens, text};
    if (line.code(0) == language::keyword::read) {
      language::read_data_statement(line, set, draw_state, work_directory());
    } else {
      language::write_data_statement(line, set, work_directory());
    }
    check(set.errors == 0 && set.string_errors == 0 && channel.code == 0);
  }
  std::span<float> floats(char letter) const { return set.arrays[letter - 'A'].float_data(); }
  std::span<char> chars(char letter) const { return set.arrays[letter - 'A'].char_data(); }
};

void fuzz_floats(std::span<const std::uint8_t> bytes) {
  const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
  if (lines > 16000) return;
  const std::string size = std::to_string(lines);
  Run run;
  run.statement("READ \"FUZZ\" FLOAT A[" + size + "]");
  const std::span<const float> read = run.floats('A');
  check(read.size() == lines);
  for (const float value : read) check(std::isfinite(value));

  run.statement("WRITE \"COPY\" FLOAT A");
  run.statement("READ \"COPY\" FLOAT B[" + size + "]");
  const std::span<const float> again = run.floats('B');
  check(std::equal(read.begin(), read.end(), again.begin(), again.end(), [](float a, float b) {
    return std::fabs(double{a} - double{b}) <= std::fabs(double{a}) * 1e-6 + 1e-44;
  }));
  const std::string written = file_text("COPY.DAT");
  run.statement("WRITE \"COPY\" FLOAT B");
  check(file_text("COPY.DAT") == written);
}

void fuzz_chars(std::span<const std::uint8_t> bytes) {
  const std::size_t elements = std::clamp<std::size_t>(bytes.size(), 1, 64000);
  Run run;
  run.statement("READ \"FUZZ\" CHAR C[" + std::to_string(elements) + "]");
  const std::span<const char> read = run.chars('C');
  check(read.size() == elements);
  for (std::size_t i = 0; i < elements; ++i) {
    check(read[i] == (i < bytes.size() ? static_cast<char>(bytes[i]) : '\0'));
  }
  run.statement("WRITE \"COPY.BIN\" CHAR C");
  const std::string written = file_text("COPY.BIN");
  check(std::equal(written.begin(), written.end(), read.begin(), read.end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  {
    std::ofstream out(work_directory() / "FUZZ.DAT", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fuzz_floats(bytes);
  fuzz_chars(bytes);
  return 0;
}
