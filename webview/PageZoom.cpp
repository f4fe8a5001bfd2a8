#include "webview/PageZoom.h"

#include <algorithm>
#include <cmath>

#include "keys/KeyCodes.h"

namespace qinvara::webview {

int ZoomedLevel(int percent, ZoomChange change) {
    switch (change) {
        case ZoomChange::Reset:
            return kNormalZoom;
        case ZoomChange::In: {
            const auto* next = std::upper_bound(kZoomLevels.begin(), kZoomLevels.end(), percent);
            return next != kZoomLevels.end() ? *next : kZoomLevels.back();
        }
        case ZoomChange::Out: {
            const auto* below = std::lower_bound(kZoomLevels.begin(), kZoomLevels.end(), percent);
            return below != kZoomLevels.begin() ? *(below - 1) : kZoomLevels.front();
        }
    }
    return kNormalZoom;
}

const std::array<ZoomKey, 10>& ZoomKeys() {
    using modifier::Ctrl;
    using modifier::Shift;
    // Plus is Shift+"=" on many keyboards and a key of its own on others
    // (both read as the "=" key); minus with Shift is underscore.
    static constexpr std::array<ZoomKey, 10> keys{{
        {vk::OemPlus, Ctrl, ZoomChange::In},
        {vk::OemPlus, Ctrl | Shift, ZoomChange::In},
        {vk::Add, Ctrl, ZoomChange::In},
        {vk::Add, Ctrl | Shift, ZoomChange::In},
        {vk::OemMinus, Ctrl, ZoomChange::Out},
        {vk::OemMinus, Ctrl | Shift, ZoomChange::Out},
        {vk::Subtract, Ctrl, ZoomChange::Out},
        {vk::Subtract, Ctrl | Shift, ZoomChange::Out},
        {vk::Digit0, Ctrl, ZoomChange::Reset},
        {vk::Numpad0, Ctrl, ZoomChange::Reset},
    }};
    return keys;
}

std::optional<ZoomChange> ZoomChangeOfKey(int virtualKey, int modifiers) {
    for (const ZoomKey& key : ZoomKeys()) {
        if (key.virtualKey == virtualKey && key.modifiers == modifiers) return key.change;
    }
    return std::nullopt;
}

bool WheelZooms(int modifiers) { return modifiers == modifier::Ctrl; }

std::string ZoomNoticeText(int percent) { return std::to_string(percent) + "%"; }

std::optional<ZoomChange> WheelZoom::Turned(double deltaY) {
    // A turn the other way starts afresh: half a notch up then half down
    // is no step.
    if ((deltaY < 0) != (pending_ < 0)) pending_ = 0;
    pending_ += deltaY;
    if (std::fabs(pending_) < 1) return std::nullopt;
    const ZoomChange change = pending_ < 0 ? ZoomChange::In : ZoomChange::Out;
    pending_ = std::fmod(pending_, 1.0);
    return change;
}

}  // namespace qinvara::webview
