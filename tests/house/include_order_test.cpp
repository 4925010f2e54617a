/*
 * Checks the layering of a source tree by reading its include lines as text. include_faults walks
 * the .h and .cpp files under a root and passes the includes it finds to fault, which judges from
 * the two paths and the kind of quotes alone and returns a reason, or an empty string for a
 * permitted include. One test expects the real tree to yield no faults; the other plants a small
 * tree with known ones and compares the whole report, so that a checker that stopped finding
 * anything would fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Holds src/ to one direction of includes: a module sees the core modules at or below its own
// rank and the modules listed for it, nothing above. A back-include here is how a cycle starts.

namespace korvand {
namespace {

namespace fs = std::filesystem;

// The position is the rank, counted from 0: render, at 3, may include environment at 2 but not
// video at 4. Inserting a name shifts the ranks after it, and the array size must follow.
constexpr std::array<std::string_view, 9> core_order{"platform", "language",  "environment",
                                                     "render",   "video",     "execution",
                                                     "runners",  "documents", "framelang"};

int core_rank(std::string_view module) {
  const auto found = std::find(core_order.begin(), core_order.end(), module);
  return found == core_order.end() ? -1 : static_cast<int>(found - core_order.begin());
}

// What each module beside the core may include besides itself; "core" stands for every core
// module.
const std::map<std::string, std::set<std::string>, std::less<>>& outer_modules() {
  // Permissions are not transitive: cli lists startup, and startup lists editors, yet cli gains no
  // right to editors from that.
  static const std::map<std::string, std::set<std::string>, std::less<>> modules{
      {"textui", {"platform"}},
      {"colorchart", {"core", "textui"}},
      {"editors", {"core", "textui", "colorchart"}},
      {"startup", {"core", "textui", "colorchart", "editors"}},
      {"cli", {"core", "startup"}},
  };
  return modules;
}

// The commands that open a window reach the screens and the window backends.
bool opens_window(std::string_view file) {
  return file == "cli/play.cpp" || file == "cli/main.cpp";
}

bool is_backend(std::string_view include) {
  return include.starts_with("platform/sdl/") || include.starts_with("platform/headless/") ||
         include.starts_with("platform/backends/") || include.starts_with("platform/web/");
}

// A path without a slash comes back whole, since substr accepts npos as a length; a file directly
// under the root thus counts as a module of its own name.
std::string module_of(std::string_view path) {
  return std::string(path.substr(0, path.find('/')));
}

// Why `file` (relative to src/) may not include `include`, or "" when it may.
std::string fault(const std::string& file, const std::string& include, bool system_header) {
  const std::string from = module_of(file);
  const bool backend_file = is_backend(file) || opens_window(file);
  if (system_header) {
    return include.starts_with("SDL") && !backend_file ? "SDL outside a window backend" : "";
  }
  if (include.find('/') == std::string::npos) return "";
  const std::string to = module_of(include);
  // Has to come before the backend check, so that files in platform may include the backends that
  // lie in it.
  if (to == from) return "";
  // Has to come before the ranks: platform has the lowest one, so the rank test alone would let a
  // backend header into any core module.
  if (is_backend(include) && !backend_file) return "window backend outside the commands";
  const int from_rank = core_rank(from);
  const int to_rank = core_rank(to);
  if (from_rank >= 0) {
    if (to_rank < 0) return "core module includes " + to;
    return to_rank > from_rank ? "includes " + to + ", above " + from : "";
  }
  const auto outer = outer_modules().find(from);
  if (outer == outer_modules().end()) return "module " + from + " has no place in the order";
  // The "core" entry opens only modules that have a rank; platform is open to any module in the
  // table, listed or not.
  if (to_rank >= 0 && (outer->second.contains("core") || to == "platform")) return "";
  if (outer->second.contains(to)) return "";
  // Lets cli/play.cpp include editors/play_one.h, while cli/check.cpp is refused the same module.
  if (opens_window(file) && (to == "editors" || to == "textui")) return "";
  return from + " may not include " + to;
}

// Every fault under `root` as "file:line: include: reason".
std::vector<std::string> include_faults(const fs::path& root) {
  std::vector<std::string> faults;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto extension = entry.path().extension();
    if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) {
      files.push_back(entry.path());
    }
  }
  // The iterator's order is unspecified, and the planted test compares the report as one string.
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    // Forward slashes on any platform, which module_of and the path prefixes rely on.
    const std::string file = path.lexically_relative(root).generic_string();
    std::ifstream in(path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const auto start = line.find_first_not_of(" \t");
      if (start == std::string::npos ||
          !std::string_view(line).substr(start).starts_with("#include"))
        continue;
      const auto open = line.find_first_of("\"<", start);
      if (open == std::string::npos) continue;
      const auto close = line.find(line[open] == '"' ? '"' : '>', open + 1);
      if (close == std::string::npos) continue;
      const std::string include = line.substr(open + 1, close - open - 1);
      const std::string reason = fault(file, include, line[open] == '<');
      if (!reason.empty()) {
        faults.push_back(file + ":" + std::to_string(number) + ": " + include + ": " + reason);
      }
    }
  }
  return faults;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(IncludeOrder, SourceTreeIncludesOnlyDownward) {
  const auto faults = include_faults(fs::path(KORVAND_SOURCE_DIR) / "src");
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

class PlantedTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("korvand_house_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
  }
  void TearDown() override { fs::remove_all(root); }
  void plant(const std::string& file, const std::string& text) {
    fs::create_directories((root / file).parent_path());
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the tree is read.
    std::ofstream(root / file) << text;
  }
  fs::path root;
};

// The first three files form a ring, blocks.h to values.h to camera.h and back, of which only the
// upward link is reported: render has rank 3, language 1. Permitted includes, such as colorchart
// from editors, must not appear.
TEST_F(PlantedTree, NamesEachBackIncludeByFileAndLine) {
  plant("language/blocks.h", "#pragma once\n#include \"language/values.h\"\n");
  plant("render/camera.h", "#pragma once\n#include \"language/blocks.h\"\n");
  plant("language/values.h", "#pragma once\n\n#include \"render/camera.h\"\n");
  plant("render/screen.cpp", "#include <SDL.h>\n");
  plant("documents/documents.cpp", "#include \"editors/file_chooser.h\"\n");
  plant("textui/console.h", "#include \"language/blocks.h\"\n");
  plant("cli/check.cpp",
        "#include \"editors/document_ui.h\"\n#include \"documents/documents.h\"\n");
  plant("cli/play.cpp",
        "#include \"editors/play_one.h\"\n#include \"platform/sdl/sdl_machine.h\"\n");
  plant("execution/executor.cpp", "#include \"platform/headless/headless_machine.h\"\n");
  plant("editors/object_editor.cpp", "#include \"colorchart/chart_editor.h\"\n");
  EXPECT_EQ(joined(include_faults(root)),
            "cli/check.cpp:1: editors/document_ui.h: cli may not include editors\n"
            "documents/documents.cpp:1: editors/file_chooser.h: core module includes editors\n"
            "execution/executor.cpp:1: platform/headless/headless_machine.h: window backend "
            "outside the commands\n"
            "language/values.h:3: render/camera.h: includes render, above language\n"
            "render/screen.cpp:1: SDL.h: SDL outside a window backend\n"
            "textui/console.h:1: language/blocks.h: textui may not include language\n");
}

}  // namespace
}  // namespace korvand
