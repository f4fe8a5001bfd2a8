// How far a view's page is zoomed, text and pictures alike.
//
// The levels are a browser's usual steps; a step in or out goes to the
// nearest level beyond the current one, and stops at either end. The keys
// are a browser's: Ctrl with plus or "=", minus, 0, on either block. A
// wheel turned with Ctrl held steps once per notch; a touchpad's small
// deltas step once they add up to a notch. Each change shows the level in
// a notice over the view for a moment.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>

namespace qinvara::webview {

enum class ZoomChange { In, Out, Reset };

inline constexpr std::array<int, 14> kZoomLevels{30,  50,  67,  80,  90,  100, 110,
                                                 120, 133, 150, 170, 200, 240, 300};
inline constexpr int kNormalZoom = 100;
// How long the notice of a new level stays over the view.
inline constexpr std::chrono::milliseconds kZoomNoticeShown{1500};

// The level, in percent, that `change` makes of `percent` (any percent, a
// level or not).
int ZoomedLevel(int percent, ZoomChange change);

// What a key means to the zoom, if anything: `virtualKey` as KeyCodes.h
// numbers it, `modifiers` exactly as held.
std::optional<ZoomChange> ZoomChangeOfKey(int virtualKey, int modifiers);

struct ZoomKey {
    int virtualKey;
    int modifiers;
    ZoomChange change;
};
// Every key of ZoomChangeOfKey, for a window's key table.
const std::array<ZoomKey, 10>& ZoomKeys();

// Whether a wheel turned with `modifiers` held zooms: Ctrl alone.
bool WheelZooms(int modifiers);

// What the notice says: "120%".
std::string ZoomNoticeText(int percent);

// Adds up a wheel's vertical turns under Ctrl into steps: a notch (a delta
// of 1) up zooms in, down zooms out.
class WheelZoom {
  public:
    // `deltaY` as the toolkit measures it: negative up, 1 a notch.
    // Returns the change to make now, if the turns add up to one.
    std::optional<ZoomChange> Turned(double deltaY);

  private:
    double pending_ = 0;
};

}  // namespace qinvara::webview
