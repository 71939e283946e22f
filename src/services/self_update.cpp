#include "services/self_update.h"

namespace zv::services {

namespace {
constexpr char kNotSupported[] = "此版本不支持在线更新";
}  // namespace

// This build carries no package installer yet: the helper refuses rather than pretend.
Status run_self_update(const SelfUpdateArgs&) {
    return fail(kNotSupported);
}

}  // namespace zv::services
