#pragma once
// Streaming XML reading over expat with namespaces resolved. Document type declarations are
// refused outright, so no entity of any kind can be declared or expanded.

#include <expat.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "util/result.h"

namespace zv::services::spreadsheet {

// Office Open XML parts are read by local names alone: their namespaces vary between the
// transitional and strict forms and carry no meaning for the reader. OpenDocument names
// are read with their namespaces.
enum class XmlNames { LocalOnly, Namespaced };

struct XmlName {
    std::string_view uri;  // empty for names outside any namespace
    std::string_view local;
};

class XmlAttributes {
public:
    XmlAttributes(const XML_Char** pairs, XmlNames names) : pairs_(pairs), names_(names) {}
    // The attribute with this local name, in whatever namespace.
    [[nodiscard]] std::optional<std::string_view> get(std::string_view local) const;
    // The attribute with this namespace and local name.
    [[nodiscard]] std::optional<std::string_view> get(std::string_view uri,
                                                      std::string_view local) const;
    // Calls `visit(name, value)` for every attribute in document order; the value is the
    // NUL-terminated text, measured only by the visitor that wants it.
    template <class Visit>
    void for_each(Visit&& visit) const {
        for (const XML_Char** p = pairs_; *p != nullptr; p += 2) visit(name_of(p[0]), p[1]);
    }

private:
    [[nodiscard]] XmlName name_of(const XML_Char* raw) const;
    const XML_Char** pairs_;
    XmlNames names_;
};

// "prefix:local" (local names only) or "uri\x1Flocal" (namespaced), as expat gives them.
[[nodiscard]] XmlName split_xml_name(const XML_Char* raw, XmlNames names);

// Receives the document's events; a failed Status stops the parse with that error.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    [[nodiscard]] virtual Status start_element(const XmlName& name,
                                               const XmlAttributes& attributes) = 0;
    [[nodiscard]] virtual Status end_element(const XmlName& name) = 0;
    // Character data may come in several pieces for one text node.
    [[nodiscard]] virtual Status characters(std::string_view text) = 0;
};

class XmlStream {
public:
    XmlStream(XmlHandler& handler, XmlNames names);
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    [[nodiscard]] Status feed(std::string_view chunk);
    [[nodiscard]] Status finish();

private:
    struct Freer {
        void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
    };
    static void on_start(void* self, const XML_Char* name, const XML_Char** attributes);
    static void on_end(void* self, const XML_Char* name);
    static void on_text(void* self, const XML_Char* text, int length);
    static void on_doctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int);
    void stop(std::string error);
    [[nodiscard]] Status parse(const char* data, std::size_t size, bool final);

    XmlHandler& handler_;
    XmlNames names_;
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, Freer> parser_;
    std::optional<std::string> error_;
};

// Parses a whole document held in memory.
[[nodiscard]] Status parse_xml(std::string_view document, XmlHandler& handler, XmlNames names);

}  // namespace zv::services::spreadsheet
