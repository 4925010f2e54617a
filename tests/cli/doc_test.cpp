// The example documents live as text: each imports to a document whose export is that very text,
// and the build's import of it is the same document.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "documents/document_text.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  // Binary mode keeps line ends as they are, since the texts are compared exactly.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> example_texts() {
  std::vector<fs::path> texts;
  for (const auto& entry : fs::directory_iterator(fs::path(KORVAND_SOURCE_DIR) / "data/examples")) {
    if (entry.path().extension() == ".txt") texts.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes the run order repeatable.
  std::sort(texts.begin(), texts.end());
  return texts;
}

TEST(ExampleTexts, ComeBackFromTheirDocumentsUnchanged) {
  const std::vector<fs::path> texts = example_texts();
  // Without this, a wrong or empty directory would pass with nothing checked.
  ASSERT_FALSE(texts.empty());
  for (const fs::path& path : texts) {
    SCOPED_TRACE(path.filename().string());
    const std::string text = contents(path);
    documents::DocumentKind kind{};
    std::vector<std::uint8_t> bytes;
    int line = 0;
    std::string error;
    // Fatal, because the steps below need the kind and bytes it fills in.
    ASSERT_TRUE(documents::document_from_text(text, kind, bytes, line, error))
        << "line " << line << ": " << error;
    const fs::path document = path.stem();  // NAME.WBJ.txt holds NAME.WBJ
    // The kind found in the text has to agree with the one implied by the file name.
    EXPECT_EQ(documents::document_kind(document), kind);

    std::string exported;
    ASSERT_TRUE(documents::document_to_text(kind, bytes, exported, error)) << error;
    EXPECT_EQ(exported, text);

    const std::string built = contents(fs::path(KORVAND_EXAMPLES_DIR) / document);
    // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message, which
    // EXPECT_EQ would print. A built file that is absent reads as empty and so differs from a
    // non-empty import.
    EXPECT_TRUE(built == std::string(bytes.begin(), bytes.end()))
        << "the build's import differs from the text";
  }
}

}  // namespace
}  // namespace korvand::cli
