#pragma once
// Reader of the known-answer vector files: "name = value" lines, one record per run of
// lines, records separated by blank lines, "#" lines are comments. A value is everything
// after "= " and may be empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ringfall::test {

struct VectorRecord {
  int line = 0;  // where the record starts, for failure messages
  std::map<std::string, std::string> fields;

  // The field's value; records a test failure and returns "" when it is missing.
  std::string Get(const std::string& name) const {
    auto it = fields.find(name);
    if (it == fields.end()) {
      ADD_FAILURE() << "vector record at line " << line << " has no field '" << name << "'";
      return {};
    }
    return it->second;
  }
};

// Reads tests/data/vectors/<fileName>. A missing or unreadable file, a malformed line or
// a file without records fails the calling test (never a silent skip).
inline std::vector<VectorRecord> ReadVectorFile(const std::string& fileName) {
  std::filesystem::path path = std::filesystem::path(RINGFALL_TEST_DATA_DIR) / "vectors" / fileName;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "known-answer vector file missing or unreadable: " << path;
    return {};
  }
  std::vector<VectorRecord> records;
  std::optional<VectorRecord> current;
  std::string line;
  int number = 0;
  auto finish = [&] {
    if (current) records.push_back(std::move(*current));
    current.reset();
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      finish();
      continue;
    }
    if (line[0] == '#') continue;
    size_t eq = line.find(" =");
    if (eq == std::string::npos || eq == 0) {
      ADD_FAILURE() << path << ":" << number << ": not a 'name = value' line";
      continue;
    }
    std::string name = line.substr(0, eq);
    std::string value = eq + 3 <= line.size() ? line.substr(eq + 3) : std::string();
    if (!current) current = VectorRecord{number, {}};
    if (!current->fields.emplace(name, value).second) {
      ADD_FAILURE() << path << ":" << number << ": field '" << name << "' repeated";
    }
  }
  finish();
  if (records.empty()) ADD_FAILURE() << "no records in " << path;
  return records;
}

inline std::vector<uint8_t> FromHex(const std::string& hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<uint8_t> out;
  if (hex.size() % 2 != 0) {
    ADD_FAILURE() << "odd-length hex: " << hex;
    return out;
  }
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) {
      ADD_FAILURE() << "bad hex: " << hex;
      return {};
    }
    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return out;
}

inline std::string ToHex(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace ringfall::test
