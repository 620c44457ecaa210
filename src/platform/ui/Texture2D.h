#pragma once
// A picture in memory: RGBA, 8 bits a channel, rows from the bottom up (the
// first row is the picture's bottom edge). Textures are made in code (our
// pictures are generated: in the game, or by the build into PNG files) and
// shared by sprites, raw images and materials through std::shared_ptr.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace ringfall::platform {

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Clamp, Repeat };

class Texture2D : public std::enable_shared_from_this<Texture2D> {
 public:
  // A transparent black picture of the given size (at least 1 x 1).
  Texture2D(int width, int height);
  static std::shared_ptr<Texture2D> Create(int width, int height) { return std::make_shared<Texture2D>(width, height); }
  // A PNG file's picture (any PNG colour type, as RGBA); null with the reason when it cannot be read.
  static std::shared_ptr<Texture2D> LoadPng(const std::filesystem::path& file, std::string* error = nullptr);

  int width() const { return width_; }
  int height() const { return height_; }

  // Out-of-range coordinates are clamped for reads and ignored for writes.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  // Bilinear sample at normalised coordinates (0,0 bottom-left, 1,1 top-right).
  Color GetPixelBilinear(float u, float v) const;
  void Fill(Color c);

  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  std::vector<uint8_t>& MutablePixels() { return pixels_; }

  // Marks the pixels as changed so the drawing side uploads them again.
  void Apply() { ++version_; }
  uint64_t version() const { return version_; }
  // Unique for every texture made in this process (the drawing side's cache key).
  uint64_t id() const { return id_; }

  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Clamp;

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
  uint64_t id_;
};

}  // namespace ringfall::platform
