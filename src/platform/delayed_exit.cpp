#include "platform/delayed_exit.h"

#include <thread>

namespace zv::platform {

void delayed_update_exit(EventLoopProxy proxy, std::chrono::milliseconds delay) {
    std::this_thread::sleep_for(delay);
    (void)proxy.post(UpdateExit{});
}

}  // namespace zv::platform
