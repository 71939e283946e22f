#pragma once
// Peak memory of one piece of work, measured in a forked child: memory the parent freed is
// handed back to the system and the peak is reset first, so the growth of the peak over the
// resident set is what the work itself needs.

#include <cstddef>
#include <functional>
#include <optional>

namespace zv::bench {

// The growth in KiB, or nullopt when the child failed or `work` said false.
[[nodiscard]] std::optional<std::size_t> peak_growth_kib(const std::function<bool()>& work);

// A line of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); 0 when absent.
[[nodiscard]] std::size_t status_kib(const char* key);

// Resets the process's peak resident size to its current size.
void reset_peak();

}  // namespace zv::bench
