#pragma once
// The documents as the editors meet them on screen: opening through the file chooser, saving
// with its question and "Saving " box, and the whole-document checks with their messages.

#include <optional>
#include <string>

#include "documents/documents.h"
#include "environment/environment.h"
#include "textui/textui.h"

namespace korvand::editors {

// Asks for a name in the work directory. Nothing when the user cancels, or when the named file
// is refused (after saying why); otherwise the document, read from its file or new when there
// is none, with the editor's page drawn at level 1 (the editor removes it when it is left).
std::optional<documents::ObjectDocument> open_object_document(
    textui::Console& console, environment::Environment& environment);
std::optional<documents::AnimationDocument> open_animation_document(
    textui::Console& console, environment::Environment& environment);
std::optional<documents::FrameDocument> open_frame_document(textui::Console& console,
                                                            environment::Environment& environment);

// Saves the document to its name in the work directory ("NONAME" when the name is empty),
// asking first when "Prompt on save" is "Y". own_name is the name of the document's own file
// (the name it was opened as, then the name it was last saved as): a save that would replace
// any other existing file asks "Replace NAME.EXT ? (Y/N)" instead, and only "y" or "Y" writes.
// Returns the answer: "N", "n" or Esc when nothing was written. A write that fails is reported,
// keeps the old file and returns Esc, so that the caller stays in its editor with the work
// unsaved.
int save_object_document(textui::Console& console, environment::Environment& environment,
                         documents::ObjectDocument& document, std::string& own_name);
int save_animation_document(textui::Console& console, environment::Environment& environment,
                            documents::AnimationDocument& document, std::string& own_name);
int save_frame_document(textui::Console& console, environment::Environment& environment,
                        documents::FrameDocument& document, std::string& own_name);

// The checks of document_checks.h behind "Please wait", with the finding shown until a key is
// pressed. Returns the check's code; 0 lets display or compile start.
int check_object_document(textui::Console& console, documents::ObjectDocument& document);
int check_animation_document(textui::Console& console, environment::Environment& environment,
                             documents::AnimationDocument& document);

}  // namespace korvand::editors
