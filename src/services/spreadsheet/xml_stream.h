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

namespace zv::spreadsheet {

struct XmlName {
    std::string_view uri;  // empty for names outside any namespace
    std::string_view local;
};

class XmlAttributes {
  public:
    explicit XmlAttributes(const XML_Char** pairs) : pairs_(pairs) {}
    // The attribute with this local name, in whatever namespace.
    [[nodiscard]] std::optional<std::string_view> get(std::string_view local) const;
    // The attribute with this namespace and local name.
    [[nodiscard]] std::optional<std::string_view> get(std::string_view uri,
                                                      std::string_view local) const;

  private:
    const XML_Char** pairs_;
};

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
    explicit XmlStream(XmlHandler& handler);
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
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, Freer> parser_;
    std::optional<std::string> error_;
};

// Parses a whole document held in memory.
[[nodiscard]] Status parse_xml(std::string_view document, XmlHandler& handler);

}  // namespace zv::spreadsheet
