#pragma once
// The events the desktop event loop carries, and the tray icon events as the tray delivers them.

#include <string>
#include <variant>

namespace zv::platform {

enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Down, Up };

struct TrayIconEvent {
    enum class Kind { Click, DoubleClick, Enter, Move, Leave };
    Kind kind = Kind::Click;
    std::string id;
    double x = 0;  // pointer position, physical pixels
    double y = 0;
    struct Rect {
        double x = 0, y = 0, width = 0, height = 0;
    } rect;
    MouseButton button = MouseButton::Left;  // Click and DoubleClick
    ButtonState state = ButtonState::Up;     // Click only
};

struct MenuEvent {
    std::string id;
};
struct TrayEvent {
    TrayIconEvent event;
};
struct UpdateExit {};

using UserEvent = std::variant<MenuEvent, TrayEvent, UpdateExit>;

}  // namespace zv::platform
