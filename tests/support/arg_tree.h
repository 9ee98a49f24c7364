#pragma once
// Argument trees as the door's tests build and walk them: a value set at a
// path the door declares or a decoder was seen to read ("input.lines[].name":
// a list of one record), and whether a path is a leaf of the paths found.
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"

namespace tavorin::fixture {

// Sets `value` at a path of an argument tree, keeping what is already there.
inline void put(Json& tree, std::string_view path, const Json& value) {
  if (path.empty()) {
    tree = value;
    return;
  }
  if (path.substr(0, 2) == "[]") {
    if (!tree.is_array() || tree.empty()) tree = Json::array({Json::object()});
    auto rest = path.substr(2);
    if (!rest.empty() && rest[0] == '.') rest.remove_prefix(1);
    if (rest.empty()) tree[0] = value;
    else put(tree[0], rest, value);
    return;
  }
  std::size_t end = 0;
  while (end < path.size() && path[end] != '.' && path[end] != '[') ++end;
  if (!tree.is_object()) tree = Json::object();
  auto rest = path.substr(end);
  if (!rest.empty() && rest[0] == '.') rest.remove_prefix(1);
  put(tree[std::string(path.substr(0, end))], rest, value);
}

// A path with nothing of the others beneath it: a value a handler reads.
inline bool is_leaf(const std::string& path, const std::vector<std::string>& all) {
  for (const auto& q : all)
    if (q.size() > path.size() && q.compare(0, path.size(), path) == 0 && (q[path.size()] == '.' || q[path.size()] == '['))
      return false;
  return true;
}

}  // namespace tavorin::fixture
