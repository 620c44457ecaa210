#include "player/DiskRoom.h"

#include <cerrno>
#include <utility>
#include <vector>

namespace ringfall {

namespace fs = std::filesystem;

namespace {
struct Entry {
  int id;
  fs::path folder;
  DiskRoom::Giver give;
};
std::vector<Entry>& Givers() {
  static std::vector<Entry> givers;
  return givers;
}
// "/data/x/" and "/data/./x" name the same folder as "/data/x".
fs::path Key(const fs::path& folder) {
  fs::path p = folder.lexically_normal();
  return p.has_filename() || !p.has_parent_path() ? p : p.parent_path();
}
}  // namespace

int DiskRoom::AddGiver(const fs::path& dataFolder, Giver giver) {
  static int next = 0;
  Givers().push_back({++next, Key(dataFolder), std::move(giver)});
  return next;
}

void DiskRoom::RemoveGiver(int id) {
  auto& all = Givers();
  std::erase_if(all, [id](const Entry& e) { return e.id == id; });
}

bool DiskRoom::Free(const fs::path& dataFolder) {
  const fs::path key = Key(dataFolder);
  // A copy: a giver may add or remove givers while it gives.
  const std::vector<Entry> all = Givers();
  bool freed = false;
  for (const Entry& e : all)
    if (e.folder == key && e.give && e.give()) freed = true;
  return freed;
}

bool DiskRoom::IsFull(int error) { return error == ENOSPC || error == EDQUOT; }

}  // namespace ringfall
