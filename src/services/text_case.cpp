#include "services/text_case.h"

#include <unicode/ucasemap.h>

#include <memory>

#include "util/text.h"

namespace zv::services {

std::string unicode_lower(std::string_view text) {
    std::string const input = sanitize_utf8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status),
                                                             &ucasemap_close);
    if (U_FAILURE(status)) return input;
    std::string out(input.size() * 3 + 4, '\0');
    status = U_ZERO_ERROR;
    int32_t n = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<int32_t>(out.size()),
                                     input.data(), static_cast<int32_t>(input.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(n), '\0');
        status = U_ZERO_ERROR;
        n = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<int32_t>(out.size()),
                                 input.data(), static_cast<int32_t>(input.size()), &status);
    }
    if (U_FAILURE(status)) return input;
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace zv::services
