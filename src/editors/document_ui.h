#pragma once
// The documents as the editors meet them on screen: opening through the file chooser, saving
// with its question and "Saving " box, and the whole-document checks with their messages.

#include <optional>

#include "editors/documents.h"
#include "startup/environment.h"
#include "textui/textui.h"

namespace korvand::editors {

// Asks for a name in the work directory. Nothing when the user cancels, or when the named file
// is refused (after saying why); otherwise the document, read from its file or new when there
// is none, with the editor's page drawn at level 1 (the editor removes it when it is left).
std::optional<ObjectDocument> open_object_document(textui::Console& console,
                                                   startup::Environment& environment);
std::optional<AnimationDocument> open_animation_document(textui::Console& console,
                                                         startup::Environment& environment);
std::optional<FrameDocument> open_frame_document(textui::Console& console,
                                                 startup::Environment& environment);

// Saves the document to its name in the work directory ("NONAME" when the name is empty),
// asking first when "Prompt on save" is "Y". Returns the answer: "N", "n" or Esc when nothing
// was written. A write that fails is reported, keeps the old file and returns Esc, so that the
// caller stays in its editor with the work unsaved.
int save_object_document(textui::Console& console, startup::Environment& environment,
                         ObjectDocument& document);
int save_animation_document(textui::Console& console, startup::Environment& environment,
                            AnimationDocument& document);
int save_frame_document(textui::Console& console, startup::Environment& environment,
                        FrameDocument& document);

// The checks of document_checks.h behind "Please wait", with the finding shown until a key is
// pressed. Returns the check's code; 0 lets display or compile start.
int check_object_document(textui::Console& console, ObjectDocument& document);
int check_animation_document(textui::Console& console, startup::Environment& environment,
                             AnimationDocument& document);

}  // namespace korvand::editors
