#pragma once
// Room on the disk for the player's progress. When the save file cannot be
// written for want of room, the profile asks what keeps files of less worth in
// the same data folder (the analytics logs) to give some up, and tries again at
// once: the save comes first.
#include <filesystem>
#include <functional>

namespace ringfall {

class DiskRoom {
 public:
  // Gives up what it can; true when it freed anything.
  using Giver = std::function<bool()>;
  // Registers a giver of room in `dataFolder`; the id removes it.
  static int AddGiver(const std::filesystem::path& dataFolder, Giver giver);
  static void RemoveGiver(int id);
  // Asks every giver of `dataFolder`, oldest first; whether any freed room.
  static bool Free(const std::filesystem::path& dataFolder);
  // Whether a failed write's errno says that the disk (or the user's quota) is full.
  static bool IsFull(int error);
};

}  // namespace ringfall
