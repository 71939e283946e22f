/*
 * Looks headers up by a case-insensitive linear scan; has_header separates an absent header from
 * an empty one, which header() reports alike.
 */
#include "http/request.h"

#include <boost/beast/core/string.hpp>

namespace zv::http {

std::string_view Request::header(std::string_view name) const {
    for (auto const& [k, v] : headers)
        if (boost::beast::iequals(k, name)) return v;
    return {};
}

bool Request::has_header(std::string_view name) const {
    for (auto const& [k, v] : headers)
        if (boost::beast::iequals(k, name)) return true;
    return false;
}

}  // namespace zv::http
