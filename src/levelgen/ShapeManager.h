#pragma once
// Expands the authored shape table into a flat catalogue once, and hands every
// level a random shape from it.
#include <vector>

#include "foundation/Singleton.h"
#include "levelgen/Shape.h"

namespace ringfall {

class ShapeManager : public Singleton<ShapeManager> {
  RF_COMPONENT(ShapeManager)
 public:
  ShapeManager() = default;

  // Builds the catalogue from a private copy of the "ShapeData" template.
  void Awake() override;

  // A new shape for one level: a uniformly chosen catalogue entry with its
  // templates "Fragments/" + prefix + segment count. Missing templates are logged
  // and left null; an empty catalogue is logged and gives a shape of no segments.
  Shape RandomShape();

  const std::vector<ShapeDescription>& Shapes() const { return shapes; }

  // Appends the descriptions of one group: groups of one or two prefixes give one
  // description per segment count with all prefixes; groups of three or more give
  // every prefix pair (i <= j), each with every segment count.
  static void Expand(const ShapeGroup& group, std::vector<ShapeDescription>& out);

  void RemapReferences(const platform::Remapper& r) override { r(data); }

 private:
  platform::Ref<ShapeData> data;
  std::vector<ShapeDescription> shapes;
};

}  // namespace ringfall
