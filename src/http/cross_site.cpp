/*
 * Decides from the Host and Origin headers whether a request came from a page of another site.
 * Host must first name this machine, by address, localhost name or own host name, whatever the
 * method. Methods other than GET and HEAD must then also carry an Origin equal to that Host, if
 * they carry one at all. Both headers go through the same parser, so they are compared in the same
 * normal form.
 */
#include "http/cross_site.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/host_name.hpp>
#include <cstdint>
#include <optional>

#include "util/text.h"

namespace zv::http {

namespace {

constexpr std::uint16_t kHttpPort = 80;
constexpr std::uint16_t kHttpsPort = 443;
constexpr std::string_view kLocalhost = "localhost";
// The leading dot limits the match to real subdomains: `app.localhost` passes, `mylocalhost` does
// not.
constexpr std::string_view kLocalhostSuffix = ".localhost";
constexpr std::string_view kLocalNetworkSuffix = ".local";

struct Authority {
    std::string host;  // lower case, without brackets or a trailing dot
    bool is_ipv6 = false;
    std::optional<std::uint16_t> port;
};

// "host", "host:port", "[v6]" or "[v6]:port".
std::optional<Authority> parse_authority(std::string_view text) {
    Authority out;
    std::string_view rest;
    if (text.starts_with('[')) {
        auto const close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        out.host = ascii_lower(text.substr(1, close - 1));
        out.is_ipv6 = true;
        rest = text.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':')) return std::nullopt;
    } else {
        auto const colon = text.find(':');
        // A second colon means an IPv6 address without brackets, where the port could not be told
        // apart.
        if (colon != std::string_view::npos && text.find(':', colon + 1) != std::string_view::npos)
            return std::nullopt;
        out.host = ascii_lower(text.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
    }
    if (!rest.empty()) {
        auto port = parse_unsigned(rest.substr(1), 65535);
        // rest still starts with its colon, so size 1 means a colon with no port after it. The
        // limit of 65535 keeps the cast below from losing bits.
        if (!port || rest.size() == 1) return std::nullopt;
        out.port = static_cast<std::uint16_t>(*port);
    }
    if (out.host.ends_with('.')) out.host.pop_back();
    if (out.host.empty()) return std::nullopt;
    return out;
}

bool is_ip_literal(const Authority& a) {
    boost::system::error_code ec;
    if (a.is_ipv6) {
        (void)boost::asio::ip::make_address_v6(a.host, ec);
    } else {
        (void)boost::asio::ip::make_address_v4(a.host, ec);
    }
    return !ec;
}

bool is_own_host(const Authority& host, std::string_view own_host_name) {
    // An address needs no name lookup, so it cannot be a rebound name.
    if (is_ip_literal(host)) return true;
    // Bracketed text that is not an IPv6 address stops here; otherwise `[localhost]` would match
    // by name below.
    if (host.is_ipv6) return false;
    if (host.host == kLocalhost || host.host.ends_with(kLocalhostSuffix)) return true;
    // With an empty own name, the comparison below would accept a Host of `.local`.
    if (own_host_name.empty()) return false;
    return host.host == own_host_name ||
           host.host == std::string(own_host_name) + std::string(kLocalNetworkSuffix);
}

// Whether the page's origin ("http://host:port") is the server the request was sent to.
bool origin_matches_host(std::string_view origin, const Authority& host) {
    // authority is a view into this string, so it has to live until parsing is done.
    std::string const lower = ascii_lower(origin);
    std::uint16_t default_port = 0;
    std::string_view authority;
    if (lower.starts_with("http://")) {
        default_port = kHttpPort;
        authority = std::string_view(lower).substr(7);
    } else if (lower.starts_with("https://")) {
        default_port = kHttpsPort;
        authority = std::string_view(lower).substr(8);
    } else {
        return false;
    }
    auto const parsed = parse_authority(authority);
    if (!parsed) return false;
    return parsed->host == host.host && parsed->is_ipv6 == host.is_ipv6 &&
           parsed->port.value_or(default_port) == host.port.value_or(kHttpPort);
}

}  // namespace

// Looked up once, on the first call, and kept for the life of the process; a failed lookup is kept
// as an empty name. Lower case is needed because is_own_host compares it with a lower-cased host.
const std::string& machine_host_name() {
    static std::string const name = [] {
        boost::system::error_code ec;
        std::string n = boost::asio::ip::host_name(ec);
        return ec ? std::string() : ascii_lower(n);
    }();
    return name;
}

bool is_cross_site_request(const Request& request, std::string_view own_host_name) {
    // A request without Host cannot come from a rebound name: browsers always send it.
    std::optional<Authority> host;
    if (request.has_header("Host")) {
        host = parse_authority(trim_ascii(request.header("Host")));
        if (!host || !is_own_host(*host, own_host_name)) return true;
    }
    bool const safe_method = request.method == "GET" || request.method == "HEAD";
    // This comes after the Host check, so a GET with a foreign Host is still reported.
    if (safe_method || !request.has_header("Origin")) return false;
    std::string_view const origin = trim_ascii(request.header("Origin"));
    // Without a Host there is nothing to compare the Origin with, so the request counts as
    // cross-site.
    return !host || !origin_matches_host(origin, *host);
}

}  // namespace zv::http
