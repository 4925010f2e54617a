// korvand doc export / doc import: documents as UTF-8 text and back.

#include <cctype>
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/document_places.h"
#include "cli/faults.h"
#include "cli/file_checks.h"
#include "cli/standard_streams.h"
#include "documents/document_text.h"
#include "documents/documents.h"
#include "environment/configuration_entries.h"
#include "platform/files.h"

namespace korvand::cli {
namespace {

namespace fs = std::filesystem;

// Far more than any document or its text holds.
constexpr std::size_t max_input_bytes = 64u << 20;

// The extension is appended, not replaced, when the name left does not already tell the kind:
// CUBE.V2.txt becomes CUBE.V2 and then gets the kind's extension after it. Only .txt and .TXT are
// removed; a name ending in .Txt keeps it and has the extension added.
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
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new kind is left out.
  return OutputKind::object;
}

// What to use instead for a start-up file.
std::string start_file_note(const fs::path& input) {
  // Empty for other files, so the caller can append the note without a test.
  if (!environment::is_start_file(input)) return {};
  std::string name = input.filename().string();
  // Upper case lets korvand.cfg compare equal to the configuration file's name. Other start-up
  // files get the hint about korvand check alone, as korvand config does not deal with them.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string check = "korvand check " + input.string() + " tells its faults";
  if (name != environment::configuration_file) return "; " + check;
  return "; korvand config shows and changes its settings, " + check;
}

// The kind the bytes are a document of: the one that codes back to the very same bytes.
std::optional<documents::DocumentKind> stdin_kind(std::span<const std::uint8_t> bytes) {
  std::string error;
  const std::vector<std::uint8_t> given(bytes.begin(), bytes.end());
  // Decoding alone is not proof, as a decoder may accept bytes of another kind; encoding the
  // result and comparing it with the input settles it. The kinds are tried in a fixed order and
  // the first match wins. The decoders' error texts are dropped, since a failure here only means
  // trying the next kind.
  if (documents::ObjectDocument document; documents::decode_object_file(bytes, document, error) &&
                                          documents::encode_object_file(document) == given) {
    return documents::DocumentKind::object;
  }
  if (documents::AnimationDocument document;
      documents::decode_animation_file(bytes, document, error) &&
      documents::encode_animation_file(document) == given) {
    return documents::DocumentKind::animation;
  }
  if (documents::FrameDocument document; documents::decode_frame_file(bytes, document, error) &&
                                         documents::encode_frame_file(document) == given) {
    return documents::DocumentKind::frame;
  }
  return std::nullopt;
}

}  // namespace

// Reads and converts the whole document before it looks at the output, so a document that does not
// convert leaves an existing output file alone.
int run_doc_export(const DocOptions& options) {
  std::string text, error;
  if (is_standard_stream(options.input)) {
    // No extension tells the kind: the one kind the bytes are a document of.
    const auto bytes = read_standard_input(max_input_bytes);
    if (!bytes) return fail_in(standard_input_name, "cannot be read");
    const auto kind = stdin_kind(*bytes);
    // Both failures get the same message, because without a file name there is no claimed kind to
    // measure the bytes against.
    if (!kind || !documents::document_to_text(*kind, *bytes, text, error)) {
      return fail_in(standard_input_name, "not a .WBJ, .WNM or .WVF document");
    }
  } else {
    // A file's kind comes from its name, before it is opened, so a wrong name is a usage error
    // while unreadable or unfitting contents are ordinary failures.
    const auto kind = documents::document_kind(options.input);
    if (!kind) {
      return fail_in(options.input,
                     "not a .WBJ, .WNM or .WVF document" + start_file_note(options.input),
                     exit_usage);
    }
    if (const auto problem = unreadable(options.input)) {
      return fail_in(options.input, *problem);
    }
    const auto bytes = platform::read_file(options.input, max_input_bytes);
    if (!bytes) return fail_in(options.input, "cannot be read");
    // The name has the right extension, but the contents may still be something else; asking first
    // gives a clearer reason than the converter's error.
    if (const auto other = not_a_document(options.input, *bytes)) {
      return fail_in(options.input, *other);
    }
    if (!documents::document_to_text(*kind, *bytes, text, error)) {
      return fail_in(options.input, error);
    }
  }
  if (options.output.empty() || options.output == "-") {
    std::cout << text;  // main sees to it that it was written
    return exit_success;
  }
  if (is_null_device(options.output)) return exit_success;  // a dry run: the document reads
  // The input is handed over as well, so the output can be judged against it before anything is
  // written.
  if (const auto refusal =
          refused_output(options.output, OutputKind::document_text, {options.input})) {
    return fail_in(refusal->file, refusal->reason, refusal->status);
  }
  // A view of the text's own memory, not a copy, so text must stay unchanged until the file is
  // written.
  const std::span<const std::uint8_t> out(reinterpret_cast<const std::uint8_t*>(text.data()),
                                          text.size());
  if (!platform::write_file_atomically(options.output, out, error)) return fail(error);
  if (options.verbose) std::cerr << options.input << " → " << options.output << "\n";
  return exit_success;
}

// CUBE.WBJ.txt and CUBE.txt both become CUBE.WBJ beside the text.
int run_doc_import(const DocOptions& options) {
  const bool from_stdin = is_standard_stream(options.input);
  // The name used in messages. It is also used to read the file, but only when the input is not
  // standard input.
  const std::string input = from_stdin ? std::string(standard_input_name) : options.input;
  if (from_stdin && options.output.empty()) {
    return fail("doc import - needs -o DOCUMENT: standard input has no name to take", exit_usage);
  }
  if (!from_stdin) {
    // Asked before reading, because a failed read yields no reason and could only be reported as
    // "cannot be read".
    if (const auto problem = unreadable(options.input)) return fail_in(input, *problem);
  }
  const auto text = from_stdin ? read_standard_input(max_input_bytes)
                               : platform::read_file(input, max_input_bytes);
  if (!text) return fail_in(input, "cannot be read");
  if (const auto other = not_a_document(input, *text, true)) {
    return fail_in(input, *other);
  }
  // Collects the kind, the bytes and the map of one import, because report_import_faults needs
  // them together. The kind comes from the text itself, not from a file name.
  SourceDocument source;
  source.path = input;
  documents::TextError fault;
  documents::TextMap map;
  if (!documents::document_from_text(
          std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), source.kind,
          source.bytes, fault, &map)) {
    // The line and column are those of the text, so the message leads to the place to edit. No
    // document is written in this case.
    Fault told = fault_in(input, fault.message);
    told.line = fault.line;
    told.column = fault.column;
    std::cerr << fault_text(told) << "\n";
    return exit_failure;
  }
  // Must happen before the faults are reported below, as the report gets only source.
  source.map = std::move(map);
  const documents::DocumentKind kind = source.kind;
  // A reference into source, not a copy, so source must not be changed before the bytes are
  // written.
  const std::vector<std::uint8_t>& bytes = source.bytes;
  std::string error;
  // A document with faults is still made, to be mended in the editors; --strict refuses it.
  if (options.strict) {
    // Strict is tested first, so it reports and refuses even when quiet is given as well. Without
    // strict the result of the report is ignored.
    if (!report_import_faults(source, true)) return exit_failure;
  } else if (!options.quiet) {
    report_import_faults(source, false);
  }
  // Comes after the report, so a dry run still tells the faults and still fails under --strict.
  if (is_null_device(options.output)) return exit_success;  // a dry run: the text reads
  // The name is derived only for a file: standard input without an output was refused at the
  // start.
  const fs::path output =
      options.output.empty() ? imported_path(options.input, kind) : fs::path(options.output);
  const auto output_kind = documents::document_kind(output);
  // Only an extension of another document kind is refused: an object's text cannot go to CUBE.WNM,
  // but a name with an unknown extension is accepted as given.
  if (output_kind && *output_kind != kind) {
    return fail(output.string() + ": the text holds " +
                    (kind == documents::DocumentKind::animation ? "an " : "a ") +
                    std::string(documents::kind_extension(kind)) + " document",
                exit_usage);
  }
  if (const auto refusal = refused_output(output, document_output(kind), {input})) {
    return fail_in(refusal->file, refusal->reason, refusal->status);
  }
  if (!platform::write_file_atomically(output, bytes, error)) return fail(error);
  if (options.verbose) {
    std::cerr << input << " → " << output.string() << " (" << bytes.size() << " bytes)\n";
  }
  return exit_success;
}

}  // namespace korvand::cli
