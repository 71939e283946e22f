// The crop route: the body record and the call of the image pipeline.

#include <fmt/format.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "api/seal_group.h"
#include "http/body_record.h"
#include "services/seal_image/process_seal_image.h"

namespace zv::api::seal_group {
namespace {

using http::Context;
using http::Reply;

// Turns the JSON body of a crop request into a CropOptions value and hands it to the image
// pipeline with the seal's id, the database pool and the uploads folder. Each member is read
// through a checking reader, and the first one refused ends the request with its own reply, so the
// pipeline sees only a complete set of options. The rectangle is required; rotate, remove_bg,
// threshold and color_mode get defaults, while the print sizes may stay absent.
constexpr std::int32_t kDefaultRotate = 0;
constexpr std::uint8_t kDefaultThreshold = 245;
constexpr char kDefaultColorMode[] = "original";

// An integer member of a fixed range, refused as the JSON reader refuses an out-of-range
// value.
template <class T>
[[nodiscard]] Result<std::optional<T>, http::Response> ranged(const http::BodyRecord& record,
                                                              std::string_view key,
                                                              std::string_view type_name) {
    // Three outcomes: an error, an empty optional for a member without a value, or the number
    // narrowed to T. With T = uint8_t, 245 passes, while 300 reads as a 64-bit integer and is
    // refused below with "integer `300`, expected u8".
    auto value = record.optional_i64(key);
    if (!value) {
        // A value too large for 64 bits is out of range of every type here too.
        auto const* member = record.member(key);
        // The JSON library keeps a non-negative integer as unsigned, so an unsigned member that
        // failed the 64-bit signed read is above 9223372036854775807. It is printed from its
        // unsigned form; other failures keep the reader's own error.
        if (member != nullptr && member->is_number_unsigned())
            return fail(
                record.refuse_member(key, fmt::format("invalid value: integer `{}`, expected {}",
                                                      member->get<std::uint64_t>(), type_name)));
        return fail(std::move(value).error());
    }
    if (!*value) return std::optional<T>{};
    // T must fit inside int64_t for these comparisons to hold, as the u32, i32 and u8 used here
    // do. A uint64_t would turn a negative value into a large unsigned one.
    if (**value < std::numeric_limits<T>::min() || **value > std::numeric_limits<T>::max())
        return fail(record.refuse_member(
            key, fmt::format("invalid value: integer `{}`, expected {}", **value, type_name)));
    return std::optional<T>{static_cast<T>(**value)};
}

template <class T>
[[nodiscard]] Result<T, http::Response> required_ranged(const http::BodyRecord& record,
                                                        std::string_view key,
                                                        std::string_view type_name) {
    auto const* member = record.member(key);
    // The call is made only for its error: the member is known to be absent, so the reader words
    // the refusal.
    if (member == nullptr) return fail(record.required_i64(key).error());
    // Null must be refused before ranged() runs, because an empty optional from there would be
    // dereferenced at the end.
    if (member->is_null())
        return fail(
            record.refuse_member(key, fmt::format("invalid type: null, expected {}", type_name)));
    auto value = ranged<T>(record, key, type_name);
    if (!value) return fail(std::move(value).error());
    return **value;
}

[[nodiscard]] http::Extracted<services::seal_image::CropOptions> read_crop_body(
    const Context& ctx) {
    auto json = ctx.json_body();
    if (!json) return fail(std::move(json).error());
    http::BodyRecord const record(*json, "CropBody", ctx.request().body);
    if (auto r = record.expect_object(); !r) return fail(r.error());

    services::seal_image::CropOptions options;
    // Pointers and keys are paired by index, so both arrays must keep the same order and the same
    // length as the loop bound.
    std::uint32_t* const rect[] = {&options.rect.x, &options.rect.y, &options.rect.w,
                                   &options.rect.h};
    std::string_view const rect_keys[] = {"x", "y", "w", "h"};
    for (std::size_t i = 0; i < 4; ++i) {
        auto v = required_ranged<std::uint32_t>(record, rect_keys[i], "u32");
        if (!v) return fail(std::move(v).error());
        *rect[i] = *v;
    }
    // The order of the reads decides which member is reported when several are bad.
    auto rotate = ranged<std::int32_t>(record, "rotate", "i32");
    if (!rotate) return fail(std::move(rotate).error());
    auto remove_bg = record.optional_bool("remove_bg");
    if (!remove_bg) return fail(std::move(remove_bg).error());
    auto threshold = ranged<std::uint8_t>(record, "threshold", "u8");
    if (!threshold) return fail(std::move(threshold).error());
    auto color_mode = record.optional_string("color_mode");
    if (!color_mode) return fail(std::move(color_mode).error());
    auto width = record.optional_f64("print_w_mm");
    if (!width) return fail(std::move(width).error());
    auto height = record.optional_f64("print_h_mm");
    if (!height) return fail(std::move(height).error());

    // value_or replaces only an absent value, so an explicit 0 or false is kept.
    options.rotate = rotate->value_or(kDefaultRotate);
    options.remove_bg = remove_bg->value_or(true);
    options.threshold = threshold->value_or(kDefaultThreshold);
    options.color_mode = color_mode->value_or(kDefaultColorMode);
    options.print_w_mm = *width;
    options.print_h_mm = *height;
    return options;
}

}  // namespace

// POST /api/seals/:id/crop
Reply crop_seal(const AppState& state, Context& ctx) {
    auto id = ctx.path_i64("id");
    if (!id) return std::move(id).error();
    auto options = read_crop_body(ctx);
    if (!options) return std::move(options).error();

    auto result =
        services::seal_image::process_seal_image(*state.db, uploads_of(state), *id, *options);
    if (!result) return std::move(result).error();
    return http::ok_envelope(result->to_json());
}

}  // namespace zv::api::seal_group
