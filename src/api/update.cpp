// Update routes: the version check, the manifest, the package download with its progress and
// the apply that hands the package to the installer or the self-update helper.

#include <system_error>
#include <thread>

#include "api/route_table.h"
#include "http/body_record.h"
#include "platform/delayed_exit.h"
#include "services/update/apply.h"
#include "services/update/download.h"
#include "services/update/manifest.h"

namespace zv::api {

namespace {

namespace update = services::update;
using http::Reply;

constexpr char kPackageBody[] = "PackageBody";

Reply answer(Result<Json, AppError> result) {
    if (!result) return std::move(result).error();
    return http::ok_envelope(*result);
}

Reply get_update_manifest(const AppState& state, http::Context&) {
    return answer(update::fetch_manifest(update::read_update_url(*state.db)));
}

Reply check_update(const AppState& state, http::Context&) {
    auto manifest = update::fetch_manifest(update::read_update_url(*state.db));
    if (!manifest) return std::move(manifest).error();
    return http::ok_envelope(update::check_result(*manifest));
}

// The body's required "package" text, or the framework's rejection.
Result<std::string, http::Response> package_of(http::Context& ctx) {
    auto body = ctx.json_body();
    if (!body) return fail(std::move(body).error());
    http::BodyRecord const record(*body, kPackageBody, ctx.request().body);
    auto package = record.required_string("package");
    if (!package) return fail(std::move(package).error());
    return std::move(package).value();
}

Reply download_update(const AppState& state, http::Context& ctx) {
    auto package = package_of(ctx);
    if (!package) return std::move(package).error();
    update::DownloadRequest const request{
        *package, state.config->data_dir, update::read_update_url(*state.db), {}};
    return answer(update::download_package(request, *state.downloads));
}

Reply get_update_progress(const AppState& state, http::Context& ctx) {
    auto package = ctx.required_query_text("package");
    if (!package) return std::move(package).error();
    return http::ok_envelope(update::to_json(state.downloads->get_or_idle(*package)));
}

// Ends the program shortly after the answer, so that the helper can replace its executable.
void schedule_update_exit(const platform::EventLoopProxy& proxy) {
    try {
        std::thread(platform::delayed_update_exit, proxy, platform::kUpdateExitDelay).detach();
    } catch (const std::system_error&) {
        // Without the thread the program keeps running and the helper gives up waiting.
    }
}

Reply apply_update(const AppState& state, http::Context& ctx) {
    auto package = package_of(ctx);
    if (!package) return std::move(package).error();
    auto actions = update::platform_apply_actions();
    if (state.proxy)
        actions.schedule_exit = [proxy = *state.proxy] { schedule_update_exit(proxy); };
    return answer(
        update::apply_package(*package, state.config->data_dir, *state.downloads, actions));
}

}  // namespace

http::RouteTable update_routes(const AppState& state) {
    return {
        {.method = "GET",
         .path = "/api/update/check",
         .handler = with_state(state, check_update),
         .access = http::Access::Public},
        {.method = "GET",
         .path = "/api/update/manifest",
         .handler = with_state(state, get_update_manifest),
         .access = http::Access::Public},
        {.method = "POST",
         .path = "/api/update/download",
         .handler = with_state(state, download_update),
         .access = http::Access::Login},
        {.method = "GET",
         .path = "/api/update/progress",
         .handler = with_state(state, get_update_progress),
         .access = http::Access::Public,
         .inline_handler = true},
        {.method = "POST",
         .path = "/api/update/apply",
         .handler = with_state(state, apply_update),
         .access = http::Access::Login},
    };
}

}  // namespace zv::api
