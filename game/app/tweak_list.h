// The developer flags, with the defaults the tweak screen writes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zoravel {

struct TweakList {
  static inline const std::string galleryTouchable = "GalleryTouchable";
  static inline const std::string gallery = "Gallery";
  static inline const std::string magJointsOnlyIfDragging = "Mag Joints Only If Dragging";
  static inline const std::string magJointsEnabled = "Mag Joints Enabled";
  static inline const std::string showMagJoints = "Show Mag Joints";
  static inline const std::string jointCade = "Joint Cade";
  static inline const std::string relativeJoint = "RelativeJoints";

  // Every flag in screen order with its default.
  static std::vector<std::pair<std::string, bool>> Defaults() {
    return {{galleryTouchable, true},         {gallery, true},   {magJointsOnlyIfDragging, false},
            {magJointsEnabled, false},        {showMagJoints, false}, {jointCade, false},
            {relativeJoint, false}};
  }
};

}  // namespace zoravel
