#pragma once
// `korvand export VIDEO -o FILM.html`: the video as one web page that plays it, needing no
// network and no other file. Each frame is carried as the very PNG `export --frame N` writes,
// so every frame the page shows is that picture.

#include <string>
#include <vector>

#include "cli/commands.h"

namespace korvand::cli {

struct HtmlExport {
  int frames = 0;
  int width = 0;
  int height = 0;
};

// Writes the page for options.video into options.output, played at fps frames a second; an exit
// status, failures told on stderr as the other exports tell them.
int export_html_player(const ExportOptions& options, double fps, HtmlExport& done);

// The page itself, for frames given as PNG files' bytes.
std::string html_player_page(const std::string& title, const std::vector<std::string>& pngs,
                             double fps, int width, int height);

}  // namespace korvand::cli
