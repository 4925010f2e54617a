// Arbitrary bytes as korvand.var, as the command line's NAME.VAR (read with its checks: a state
// it takes codes back to its own bytes), and as an object file that a compile loads. The compile
// state must be refused, globals untouched, when it is short or names another video, and otherwise
// code back to its own bytes. The parts a compile loads from an object file must be the parts
// the document reader finds in it whenever that reader takes the file.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>

#include "documents/documents.h"
#include "runners/compile.h"
#include "runners/compile_session.h"

namespace {

namespace runners = korvand::runners;
namespace documents = korvand::documents;
namespace fs = std::filesystem;

void check(bool condition) {
  if (!condition) std::abort();
}

struct Channel : korvand::platform::BreakChannel {
  std::optional<int> code;
  void raise(int c) override {
    if (!code) code = c;
  }
  bool key_waiting() override { return code.has_value(); }
};

const fs::path& work_directory() {
  static const fs::path path = [] {
    fs::path made = fs::temp_directory_path() / ("korvand-fuzz-" + std::to_string(getpid()));
    fs::create_directories(made);
    return made;
  }();
  return path;
}

void put_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

bool same_globals(const korvand::language::AnimationGlobals& a,
                  const korvand::language::AnimationGlobals& b) {
  return runners::encode_globals(a) == runners::encode_globals(b);
}

void fuzz_state(std::span<const std::uint8_t> bytes) {
  put_file(work_directory() / runners::compile_state_file, bytes);
  korvand::language::AnimationGlobals before;
  before.time = 2.5f;
  before.global_count = 1;
  std::strcpy(before.global_names[0].data(), "KEPT");

  // The video name the file holds when it is long enough; or one changed in its last byte.
  runners::VideoNameField stored{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), stored.size()), stored.begin());
  runners::VideoNameField name = stored;
  if (!bytes.empty() && bytes.back() % 4 == 0) name[15] = static_cast<char>(name[15] ^ 1);
  const auto text = [](const runners::VideoNameField& field) {
    return std::string(field.data(), strnlen(field.data(), field.size()));
  };
  const bool same_name = text(stored) == text(name);

  korvand::language::AnimationGlobals globals = before;
  Channel channel;
  runners::load_compile_state(globals, name, work_directory(), channel);
  if (bytes.size() < runners::compile_state_size || !same_name) {
    check(channel.code == korvand::platform::error_code::cannot_continue &&
          same_globals(globals, before));
    return;
  }
  check(!channel.code);
  const auto coded = runners::encode_globals(globals);
  check(std::equal(coded.begin(), coded.end(), bytes.begin() + 16));
}

void fuzz_video_state(std::span<const std::uint8_t> bytes) {
  std::string fault;
  const std::optional<runners::VideoCompileState> state =
      runners::decode_video_compile_state(bytes, fault);
  check(state.has_value() == fault.empty());
  if (!state) return;
  const auto coded = runners::encode_video_compile_state(*state);
  check(std::equal(coded.begin(), coded.end(), bytes.begin(), bytes.end()));
}

void fuzz_object(std::span<const std::uint8_t> bytes) {
  put_file(work_directory() / "FUZZ.WBJ", bytes);
  Channel channel;
  const std::optional<runners::RunObject> object =
      runners::load_compile_object("FUZZ", work_directory(), channel);
  check(object.has_value() != (channel.code == korvand::platform::error_code::out_of_memory));
  if (object) {
    check(object->name == "FUZZ.WBJ");
    check(!channel.code || channel.code == korvand::platform::error_code::object_syntax_error);
  }

  documents::ObjectDocument document;
  std::string error;
  if (!documents::decode_object_file(bytes, document, error)) return;
  check(object.has_value() && object->parts.size() == document.parts.size());
  for (std::size_t i = 0; i < document.parts.size(); ++i) {
    check(object->parts[i].name == documents::field_text(document.parts[i].name));
    check(object->parts[i].lines == document.parts[i].lines);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  fuzz_state(bytes);
  fuzz_video_state(bytes);
  fuzz_object(bytes);
  return 0;
}
