#include "services/spreadsheet/xml_stream.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace zv::spreadsheet {

namespace {

constexpr XML_Char kNamespaceSeparator = '\x1F';
constexpr std::size_t kMaxFeedBytes = 1u << 20;  // expat takes an int length

XmlName split_name(std::string_view name) {
    auto const cut = name.find(kNamespaceSeparator);
    if (cut == std::string_view::npos) return XmlName{{}, name};
    return XmlName{name.substr(0, cut), name.substr(cut + 1)};
}

}  // namespace

std::optional<std::string_view> XmlAttributes::get(std::string_view local) const {
    for (const XML_Char** p = pairs_; *p != nullptr; p += 2)
        if (split_name(p[0]).local == local) return std::string_view(p[1]);
    return std::nullopt;
}

std::optional<std::string_view> XmlAttributes::get(std::string_view uri,
                                                   std::string_view local) const {
    for (const XML_Char** p = pairs_; *p != nullptr; p += 2) {
        XmlName const name = split_name(p[0]);
        if (name.local == local && name.uri == uri) return std::string_view(p[1]);
    }
    return std::nullopt;
}

XmlStream::XmlStream(XmlHandler& handler)
    : handler_(handler), parser_(XML_ParserCreateNS(nullptr, kNamespaceSeparator)) {
    XML_SetUserData(parser_.get(), this);
    XML_SetElementHandler(parser_.get(), &XmlStream::on_start, &XmlStream::on_end);
    XML_SetCharacterDataHandler(parser_.get(), &XmlStream::on_text);
    XML_SetStartDoctypeDeclHandler(parser_.get(), &XmlStream::on_doctype);
}

void XmlStream::stop(std::string error) {
    if (!error_) error_ = std::move(error);
    XML_StopParser(parser_.get(), XML_FALSE);
}

void XmlStream::on_start(void* self, const XML_Char* name, const XML_Char** attributes) {
    auto& stream = *static_cast<XmlStream*>(self);
    auto status = stream.handler_.start_element(split_name(name), XmlAttributes(attributes));
    if (!status) stream.stop(std::move(status.error()));
}

void XmlStream::on_end(void* self, const XML_Char* name) {
    auto& stream = *static_cast<XmlStream*>(self);
    auto status = stream.handler_.end_element(split_name(name));
    if (!status) stream.stop(std::move(status.error()));
}

void XmlStream::on_text(void* self, const XML_Char* text, int length) {
    auto& stream = *static_cast<XmlStream*>(self);
    auto status =
        stream.handler_.characters(std::string_view(text, static_cast<std::size_t>(length)));
    if (!status) stream.stop(std::move(status.error()));
}

void XmlStream::on_doctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<XmlStream*>(self)->stop("document type declarations are not allowed");
}

Status XmlStream::parse(const char* data, std::size_t size, bool final) {
    if (!parser_) return fail("cannot create an XML parser");
    if (error_) return fail(*error_);
    if (XML_Parse(parser_.get(), data, static_cast<int>(size), final ? XML_TRUE : XML_FALSE) ==
        XML_STATUS_OK)
        return {};
    if (error_) return fail(*error_);
    return fail("XML error at line " + std::to_string(XML_GetCurrentLineNumber(parser_.get())) +
                ": " + XML_ErrorString(XML_GetErrorCode(parser_.get())));
}

Status XmlStream::feed(std::string_view chunk) {
    while (!chunk.empty()) {
        std::size_t const n = std::min(chunk.size(), kMaxFeedBytes);
        auto status = parse(chunk.data(), n, false);
        if (!status) return status;
        chunk.remove_prefix(n);
    }
    return {};
}

Status XmlStream::finish() {
    return parse("", 0, true);
}

Status parse_xml(std::string_view document, XmlHandler& handler) {
    XmlStream stream(handler);
    auto status = stream.feed(document);
    if (!status) return status;
    return stream.finish();
}

}  // namespace zv::spreadsheet
