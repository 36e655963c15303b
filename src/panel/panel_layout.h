// Where the panel's boxes stand: the origins every box and item place is measured from.
#pragma once
#include "config/settings_table.h"

namespace PanelOrigin {
using Point = ScreenPoint;
// The boxes that hold items have their origins beside the items' places.
constexpr Point G = GlobalBoxOrigin;
constexpr Point V = VoicesPageOrigin;  // the page boxes all share one area
constexpr Point E = EchoPageOrigin;
constexpr Point F = FlangerPageOrigin;
constexpr Point Q = EqualiserPageOrigin;
constexpr Point N {49, 92};    // pivot of the left needle; the right one is 65 further right
constexpr Point M {388, 150};  // " Volume meter "
constexpr Point X {10, 200};   // " Effects "
constexpr Point T {30, 122};   // the time display's reference point
constexpr Point H {400, 40};   // " Help "
constexpr Point C {160, 133};  // " Control Panel "
constexpr int RightNeedleOffset = 65;
}  // namespace PanelOrigin

// The play-position bar along the bottom, and its marker's span.
constexpr int PositionBarLeft = 20, PositionBarTop = 460;
constexpr int PositionMarkerLeft = 21, PositionMarkerSpan = 500;
