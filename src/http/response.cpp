/*
 * Builds complete responses from a status, a content type and a body. Success and error envelopes
 * share the keys code, data and message, while plain_text and bare skip the envelope.
 */
#include "http/response.h"

#include <boost/beast/core/string.hpp>

namespace zv::http {

std::string_view Response::find_header(std::string_view name) const {
    for (auto const& [k, v] : headers)
        if (boost::beast::iequals(k, name)) return v;
    return {};
}

Response ok_envelope(const Json& data) {
    Json body = Json::object();
    body["code"] = 0;
    body["data"] = data;
    body["message"] = "ok";
    Response r;
    r.header("Content-Type", "application/json");
    r.body = dump_json(body);
    return r;
}

// The text is spliced in unparsed, so the caller must pass exactly one complete JSON value: `[1]`
// gives `{"code":0,"data":[1],"message":"ok"}`.
Response ok_envelope_text(std::string_view data_json) {
    // Keys in ascending byte order, as dump_json writes them.
    constexpr std::string_view kHead = R"({"code":0,"data":)";
    constexpr std::string_view kTail = R"(,"message":"ok"})";
    Response r;
    r.header("Content-Type", "application/json");
    r.body.reserve(kHead.size() + data_json.size() + kTail.size());
    r.body.append(kHead).append(data_json).append(kTail);
    return r;
}

// The status is sent twice, as the HTTP status and as `code`: a 404 error carries `"code":404`.
Response error_response(AppError error) {
    Json body = Json::object();
    body["code"] = error.status;
    body["data"] = nullptr;
    body["message"] = std::move(error.message);
    Response r;
    r.status = error.status;
    r.header("Content-Type", "application/json");
    r.body = dump_json(body);
    return r;
}

Response plain_text(unsigned status, std::string text) {
    Response r;
    r.status = status;
    r.header("Content-Type", "text/plain; charset=utf-8");
    r.body = std::move(text);
    return r;
}

Response bare(unsigned status) {
    Response r;
    r.status = status;
    return r;
}

}  // namespace zv::http
