#include "http/uploads.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "http/content_type.h"

namespace zv::http {

namespace {

namespace fs = std::filesystem;

constexpr char kPathParam[] = "path";

// Component by component, so that "/data/uploads-old" is not taken to lie in "/data/uploads".
bool lies_within(const fs::path& base, const fs::path& target) {
    auto const [base_end, target_pos] =
        std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    return base_end == base.end();
}

std::optional<std::string> read_regular_file(const fs::path& file) {
    std::error_code ec;
    // Folders, pipes and devices are not served: a pipe would block the reader.
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

Reply serve_upload(const fs::path& uploads_root, Context& ctx) {
    std::string const relative = ctx.path_text(kPathParam);
    // A NUL would cut the path short when it reaches the system.
    if (relative.find('\0') != std::string::npos) return bare(404);

    fs::path const& base = uploads_root;
    // An absolute parameter replaces the base here; the containment check refuses it below.
    fs::path const target = base / relative;

    std::error_code ec;
    fs::path const canonical_base = fs::canonical(base, ec);
    if (ec) return bare(404);
    fs::path const canonical_target = fs::canonical(target, ec);
    if (ec) return bare(404);
    if (!lies_within(canonical_base, canonical_target)) return bare(403);

    auto bytes = read_regular_file(canonical_target);
    if (!bytes) return bare(404);

    Response response;
    response.header("Content-Type", std::string(content_type_for(relative)));
    response.header("Cache-Control", "no-cache");
    // An uploaded file is served as the type its name says, never as what a browser might
    // sniff from its bytes (an "image" that is really a page).
    response.header("X-Content-Type-Options", "nosniff");
    response.body = std::move(*bytes);
    return response;
}

}  // namespace zv::http
