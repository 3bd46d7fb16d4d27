// The outputs: where each lies in the compositor's layout (xdg_output's
// logical position and size), its mode, scale and transform; added and
// removed while we run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/wayland/WaylandDisplay.h"
#include "platform/wayland/WaylandLayout.h"

namespace platform::wayland {

struct Output {
  uint32_t name = 0;  // the registry's
  wl_output* output = nullptr;
  zxdg_output_v1* xdgOutput = nullptr;
  std::string label;  // the compositor's name for it, for messages
  int32_t x = 0;      // logical
  int32_t y = 0;
  int32_t logicalWidth = 0;
  int32_t logicalHeight = 0;
  bool haveLogical = false;
  int32_t modeWidth = 0;  // pixels, before the transform
  int32_t modeHeight = 0;
  int32_t scale = 1;
  int32_t transform = 0;
  bool done = false;  // wl_output.done seen since it came

  ~Output();
  // Its geometry for the layout: the logical rectangle (from the mode and
  // scale when the compositor has no xdg_output) and its pixels as shown.
  OutputGeometry Geometry() const;
};

class Outputs {
 public:
  explicit Outputs(Connection& connection);
  Outputs(const Outputs&) = delete;
  Outputs& operator=(const Outputs&) = delete;

  void Add(uint32_t name, wl_output* output);
  // The output of that registry name, taken out of the list; null when the
  // name was not an output.
  std::unique_ptr<Output> Take(uint32_t name);
  // Asks for every output's logical place (once the manager is bound).
  void FollowLogicalPlaces();
  // True once every output has told its mode and place.
  bool AllKnown() const;

  const std::vector<std::unique_ptr<Output>>& list() const { return outputs_; }

 private:
  void Describe(Output& output);
  Connection& connection_;
  std::vector<std::unique_ptr<Output>> outputs_;
};

}  // namespace platform::wayland
