#pragma once
// How every ring of a level is cut: the segment count and the fragment templates
// that fill the segments, taken in turn around the ring.
#include <memory>
#include <string>
#include <vector>

#include "levelgen/Fragment.h"
#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace ringfall {

// An authored group of the shape table: segment counts to offer and fragment-template prefixes.
struct ShapeGroup {
  std::vector<int> Segments;
  std::vector<std::string> Prefixes;
};

// The shape table, on the object template stored as the resource "ShapeData".
class ShapeData : public platform::MonoBehaviour {
  RF_COMPONENT(ShapeData)
 public:
  ShapeData() = default;
  std::vector<ShapeGroup> groups;
};

// One entry of the shape catalogue.
class ShapeDescription {
 public:
  ShapeDescription(int nSegments, std::shared_ptr<const std::vector<std::string>> prefixes)
      : SegmentCount(nSegments), Prefixes(std::move(prefixes)) {}
  int SegmentCount;
  // One or two prefixes; descriptions of one small group share one list.
  std::shared_ptr<const std::vector<std::string>> Prefixes;
};

// What a level is built with: the segment count and one fragment template per prefix.
class Shape {
 public:
  Shape() = default;
  Shape(int nSegments, std::vector<platform::Ref<Fragment>> fragments)
      : SegmentCount(nSegments), Fragments(std::move(fragments)) {}
  int SegmentCount = 0;
  std::vector<platform::Ref<Fragment>> Fragments;
};

}  // namespace ringfall
