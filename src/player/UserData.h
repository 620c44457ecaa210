#pragma once
// The player's saved record and its JSON form in the save file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ringfall {

struct UserData {
  int nCoins = 0;
  std::string ballSkin;                // id of the selected ball skin
  std::vector<std::string> ballSkins;  // bought or video-unlocked skins, plus the starting skin
  std::string theme;
  std::vector<std::string> themes;  // kept in the record; nothing reads it
  int level = 1;                    // the level being played, 1-based
  int score = 0;                    // carried from level to level, 0 after a lost run

  UserData() {
    ballSkins.reserve(10);
    themes.reserve(10);
  }
  bool operator==(const UserData&) const = default;

  // One compact object, members in the order above:
  // {"nCoins":0,"ballSkin":"..","ballSkins":[..],"theme":"..","themes":[..],"level":1,"score":0}
  // Bytes in the strings that are not UTF-8 are written as U+FFFD.
  std::string ToJson() const;

  // Reads a record written by ToJson. Members may come in any order; a missing or
  // null member leaves its field at zero or empty (level too: the profile repairs
  // it); unknown members are skipped. Nothing when the text is not one JSON object,
  // or when a member has the wrong type: ints must be whole numbers that fit an int,
  // the two names strings, the two lists arrays of strings.
  static std::optional<UserData> FromJson(std::string_view text);
};

}  // namespace ringfall
