#pragma once
// The dialog that names a file before an editor or playback opens it: the directory with a name
// field, and on an empty name a sorted list of the directory's files of the wanted extension,
// picked by arrows or first letter, from which files can also be deleted.

#include <filesystem>
#include <string>
#include <string_view>

#include "textui/textui.h"

namespace korvand::editors {

// Names in the list are at most this long (the name field's length).
inline constexpr std::size_t file_name_length = 8;
// The list holds at most this many names: the first in byte order.
inline constexpr std::size_t max_listed_files = 500;

// Where the chooser looks, and how it names that place on screen (the stored directory setting,
// such as "C:\VIDEO").
struct FilePlace {
  std::filesystem::path directory;
  std::string shown;
};

// Fills name with the chosen name (upper case, no extension), or leaves it empty when the user
// cancels. extension has three letters, such as "WBJ".
void choose_file(textui::Console& console, std::string& name, std::string_view title,
                 std::string_view extension, const FilePlace& place);

// The list window; name receives the picked name, or stays empty. Without matching files no
// window is shown.
void list_files(textui::Console& console, std::string& name, std::string_view extension,
                const std::filesystem::path& directory);

}  // namespace korvand::editors
