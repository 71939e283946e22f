#pragma once
// The mutexes SQLite locks with, set before the library's first use.

namespace zv::db {

// Gives SQLite mutexes that spin briefly before they sleep; false when the library is in use
// already (it keeps its own then).
[[nodiscard]] bool use_spinning_mutexes();

}  // namespace zv::db
