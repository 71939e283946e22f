/*
 * Wraps expat's callbacks in a handler interface whose methods can fail. Bytes go in through feed,
 * expat calls the static functions with the stream as user data, and these split the names and
 * pass the event to the handler. A failing handler stops the parser, and its error is stored and
 * returned by the current call and later ones. After the last chunk finish must be called, as just
 * then is an incomplete document noticed.
 */
#include "services/spreadsheet/xml_stream.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace zv::services::spreadsheet {

namespace {

// XML 1.0 does not allow this character in a document, so it cannot be part of a namespace URI or
// a name.
constexpr XML_Char kNamespaceSeparator = '\x1F';
constexpr std::size_t kMaxFeedBytes = 1u << 20;  // expat takes an int length

}  // namespace

// With LocalOnly, "r:id" gives the local name "id" and an empty uri. The results are views into
// raw and last no longer than it does.
XmlName split_xml_name(const XML_Char* raw, XmlNames names) {
    // One pass finds both the end and the last separator: names are short and many.
    char const separator = names == XmlNames::LocalOnly ? ':' : kNamespaceSeparator;
    const XML_Char* cut = nullptr;
    const XML_Char* end = raw;
    for (; *end != '\0'; ++end)
        if (*end == separator) cut = end;
    if (cut == nullptr)
        return XmlName{{}, std::string_view(raw, static_cast<std::size_t>(end - raw))};
    std::string_view const local(cut + 1, static_cast<std::size_t>(end - cut - 1));
    if (names == XmlNames::LocalOnly) return XmlName{{}, local};
    return XmlName{std::string_view(raw, static_cast<std::size_t>(cut - raw)), local};
}

XmlName XmlAttributes::name_of(const XML_Char* raw) const {
    return split_xml_name(raw, names_);
}

std::optional<std::string_view> XmlAttributes::get(std::string_view local) const {
    // Expat passes names and values alternately, ended by a null name, hence the step of two. The
    // first match wins.
    for (const XML_Char** p = pairs_; *p != nullptr; p += 2)
        if (name_of(p[0]).local == local) return std::string_view(p[1]);
    return std::nullopt;
}

std::optional<std::string_view> XmlAttributes::get(std::string_view uri,
                                                   std::string_view local) const {
    for (const XML_Char** p = pairs_; *p != nullptr; p += 2) {
        XmlName const name = name_of(p[0]);
        if (name.local == local && name.uri == uri) return std::string_view(p[1]);
    }
    return std::nullopt;
}

XmlStream::XmlStream(XmlHandler& handler, XmlNames names)
    : handler_(handler),
      names_(names),
      parser_(names == XmlNames::Namespaced ? XML_ParserCreateNS(nullptr, kNamespaceSeparator)
                                            : XML_ParserCreate(nullptr)) {
    // Expat keeps this address, so the stream must stay where it is while parsing.
    XML_SetUserData(parser_.get(), this);
    XML_SetElementHandler(parser_.get(), &XmlStream::on_start, &XmlStream::on_end);
    XML_SetCharacterDataHandler(parser_.get(), &XmlStream::on_text);
    XML_SetStartDoctypeDeclHandler(parser_.get(), &XmlStream::on_doctype);
}

void XmlStream::stop(std::string error) {
    // Expat may still make a callback after being stopped, such as the end of an empty element, so
    // the first error is kept.
    if (!error_) error_ = std::move(error);
    XML_StopParser(parser_.get(), XML_FALSE);
}

void XmlStream::on_start(void* self, const XML_Char* name, const XML_Char** attributes) {
    auto& stream = *static_cast<XmlStream*>(self);
    auto status = stream.handler_.start_element(split_xml_name(name, stream.names_),
                                                XmlAttributes(attributes, stream.names_));
    if (!status) stream.stop(std::move(status.error()));
}

void XmlStream::on_end(void* self, const XML_Char* name) {
    auto& stream = *static_cast<XmlStream*>(self);
    auto status = stream.handler_.end_element(split_xml_name(name, stream.names_));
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
    // A stop makes XML_Parse fail with a general "aborted" error; the stored one gives the actual
    // reason.
    if (error_) return fail(*error_);
    return fail("XML error at line " + std::to_string(XML_GetCurrentLineNumber(parser_.get())) +
                ": " + XML_ErrorString(XML_GetErrorCode(parser_.get())));
}

Status XmlStream::feed(std::string_view chunk) {
    while (!chunk.empty()) {
        // A chunk of 2.5 MiB goes in as 1, 1 and 0.5 MiB, which keeps the cast to int in parse
        // within range.
        std::size_t const n = std::min(chunk.size(), kMaxFeedBytes);
        auto status = parse(chunk.data(), n, false);
        if (!status) return status;
        chunk.remove_prefix(n);
    }
    return {};
}

Status XmlStream::finish() {
    // An empty final piece makes expat report elements left open or a document without a root.
    return parse("", 0, true);
}

Status parse_xml(std::string_view document, XmlHandler& handler, XmlNames names) {
    XmlStream stream(handler, names);
    auto status = stream.feed(document);
    if (!status) return status;
    return stream.finish();
}

}  // namespace zv::services::spreadsheet
