#pragma once
// Ending the event loop shortly after an update was handed to its helper.

#include <chrono>

#include "platform/event_loop.h"

namespace zv::platform {

inline constexpr std::chrono::milliseconds kUpdateExitDelay{1200};

// The body of the thread that ends the program: sleeps, then posts UpdateExit (a loop that has
// ended already loses it).
void delayed_update_exit(EventLoopProxy proxy, std::chrono::milliseconds delay);

}  // namespace zv::platform
