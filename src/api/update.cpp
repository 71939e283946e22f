// Update routes: the version check, the manifest, the package download with its progress and
// the apply that hands the package to the installer or the self-update helper.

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

Reply answer(Result<update::Json, http::AppError> result) {
    if (!result) return std::move(result).error();
    return http::ok_envelope(*result);
}

Reply get_update_manifest(const app::AppState& state, http::Context&) {
    return answer(update::fetch_manifest(update::read_update_url(*state.db)));
}

Reply check_update(const app::AppState& state, http::Context&) {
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

Reply download_update(const app::AppState& state, http::Context& ctx) {
    auto package = package_of(ctx);
    if (!package) return std::move(package).error();
    update::DownloadRequest const request{
        *package, state.config->data_dir, update::read_update_url(*state.db), {}};
    return answer(update::download_package(request, *state.downloads));
}

Reply get_update_progress(const app::AppState& state, http::Context& ctx) {
    auto package = ctx.required_query_text("package");
    if (!package) return std::move(package).error();
    return http::ok_envelope(update::to_json(state.downloads->get_or_idle(*package)));
}

Reply apply_update(const app::AppState& state, http::Context& ctx) {
    auto package = package_of(ctx);
    if (!package) return std::move(package).error();
    auto actions = update::platform_apply_actions();
    if (state.proxy) {
        actions.schedule_exit = [proxy = *state.proxy] {
            try {
                std::thread(platform::delayed_update_exit, proxy, platform::kUpdateExitDelay)
                    .detach();
            } catch (const std::system_error&) {
                // Without the thread the program keeps running; the helper then gives up.
            }
        };
    }
    return answer(
        update::apply_package(*package, state.config->data_dir, *state.downloads, actions));
}

// Until handlers take the state explicitly, each row hands it over here.
template <Reply (*Handler)(const app::AppState&, http::Context&)>
Reply with_context_state(http::Context& ctx) {
    return Handler(ctx.state(), ctx);
}

}  // namespace

http::RouteTable update_routes() {
    return {
        {.method = "GET", .path = "/api/update/check", .handler = with_context_state<check_update>},
        {.method = "GET",
         .path = "/api/update/manifest",
         .handler = with_context_state<get_update_manifest>},
        {.method = "POST",
         .path = "/api/update/download",
         .handler = with_context_state<download_update>},
        {.method = "GET",
         .path = "/api/update/progress",
         .handler = with_context_state<get_update_progress>},
        {.method = "POST",
         .path = "/api/update/apply",
         .handler = with_context_state<apply_update>},
    };
}

}  // namespace zv::api
