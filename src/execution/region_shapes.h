#pragma once
// A region whose coordinates and radii are all plain numbers, read once: the same items,
// votes and end as reading its tokens again, without the reading.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvand::execution {

struct RegionEdge {
  std::uint8_t marker = 0;
  double x = 0.0;
  double y = 0.0;
};

struct RegionItem {
  std::uint8_t kind = 0;  // the marker after the first vertex: an ellipse's, an edge's, or none
  bool ends_group = false;
  double x = 0.0;
  double y = 0.0;
  double rx = 0.0;  // ellipses
  double ry = 0.0;
  std::uint16_t first_edge = 0;  // edges, in RegionShape::edges
  std::uint16_t edge_count = 0;
  // Where its edges can count at all: a ◄ or ► edge only for low_y <= y < high_y, a ▲ or ▼
  // edge only for low_x <= x < high_x. Beyond both the item has no vote.
  double low_x = 0.0;
  double high_x = 0.0;
  double low_y = 0.0;
  double high_y = 0.0;
};

struct RegionShape {
  enum State : std::uint8_t { unread, read, unreadable };
  State state = unread;
  std::size_t start = 0;    // the token before the region
  std::size_t end = 0;      // the token after it
  float last_value = 0.0f;  // what the last of its numbers leaves in the set
  std::vector<RegionItem> items;
  std::vector<RegionEdge> edges;
};

}  // namespace korvand::execution
