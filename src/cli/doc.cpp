// korvand doc export / doc import: documents as UTF-8 text and back.

#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/file_checks.h"
#include "documents/document_text.h"
#include "platform/files.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;

// Far more than any document or its text holds.
constexpr std::size_t max_input_bytes = 64u << 20;

fs::path imported_path(const fs::path& text, documents::DocumentKind kind) {
  fs::path path = text;
  if (path.extension() == ".txt" || path.extension() == ".TXT") path.replace_extension();
  if (documents::document_kind(path) != kind) {
    path += "." + std::string(documents::kind_extension(kind));
  }
  return path;
}

OutputKind document_output(documents::DocumentKind kind) {
  switch (kind) {
    case documents::DocumentKind::object:
      return OutputKind::object;
    case documents::DocumentKind::animation:
      return OutputKind::animation;
    case documents::DocumentKind::frame:
      return OutputKind::frame;
  }
  return OutputKind::object;
}

}  // namespace

int run_doc_export(const DocOptions& options) {
  const auto kind = documents::document_kind(options.input);
  if (!kind) return fail(options.input + ": not a .WBJ, .WNM or .WVF document", exit_usage);
  if (const auto problem = unreadable(options.input)) return fail(options.input + ": " + *problem);
  const auto bytes = platform::read_file(options.input, max_input_bytes);
  if (!bytes) return fail(options.input + ": cannot be read");
  if (const auto other = not_a_document(options.input, *bytes)) {
    return fail(options.input + ": " + *other);
  }
  std::string text, error;
  if (!documents::document_to_text(*kind, *bytes, text, error)) {
    return fail(options.input + ": " + error);
  }
  if (options.output.empty() || options.output == "-") {
    std::cout << text;  // main sees to it that it was written
    return exit_success;
  }
  if (const auto refusal =
          refused_output(options.output, OutputKind::document_text, {options.input})) {
    return fail(*refusal, exit_usage);
  }
  const std::span<const std::uint8_t> out(reinterpret_cast<const std::uint8_t*>(text.data()),
                                          text.size());
  if (!platform::write_file_atomically(options.output, out, error)) return fail(error);
  return exit_success;
}

// CUBE.WBJ.txt and CUBE.txt both become CUBE.WBJ beside the text.
int run_doc_import(const DocOptions& options) {
  if (const auto problem = unreadable(options.input)) return fail(options.input + ": " + *problem);
  const auto text = platform::read_file(options.input, max_input_bytes);
  if (!text) return fail(options.input + ": cannot be read");
  if (const auto other = not_a_document(options.input, *text, true)) {
    return fail(options.input + ": " + *other);
  }
  documents::DocumentKind kind{};
  std::vector<std::uint8_t> bytes;
  int line = 0;
  std::string error;
  if (!documents::document_from_text(
          std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), kind, bytes,
          line, error)) {
    std::cerr << options.input << ":" << line << ": " << error << "\n";
    return exit_failure;
  }
  const fs::path output =
      options.output.empty() ? imported_path(options.input, kind) : fs::path(options.output);
  const auto output_kind = documents::document_kind(output);
  if (output_kind && *output_kind != kind) {
    return fail(output.string() + ": the text holds " +
                    (kind == documents::DocumentKind::animation ? "an " : "a ") +
                    std::string(documents::kind_extension(kind)) + " document",
                exit_usage);
  }
  if (const auto refusal = refused_output(output, document_output(kind), {options.input})) {
    return fail(*refusal, exit_usage);
  }
  if (!platform::write_file_atomically(output, bytes, error)) return fail(error);
  return exit_success;
}

}  // namespace korvand::cli
