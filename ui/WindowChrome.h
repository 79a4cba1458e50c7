// Where a minimized window draws its icon.
#pragma once

namespace ui {

// The icon's offset along one axis of the client area: centred, in signed
// arithmetic that truncates toward zero, so an icon wider than the area
// starts left of it.
constexpr int CenteredIconOffset(int clientExtent, int iconExtent) {
    return (clientExtent - iconExtent + 1) / 2;
}

}  // namespace ui
