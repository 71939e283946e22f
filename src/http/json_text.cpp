/*
 * Turns JSON text into an nlohmann value with a recursive-descent reader, and walks the same text
 * again to find the byte span of one value. Both jobs run on Reader, which keeps one position into
 * the text it views. Its parse methods return false once they have recorded a message and an
 * offset, and callers pass that false straight up, so the first fault is the one reported.
 * parse_json_text turns the recorded fault into text through position_text, while
 * locate_json_value moves the position by hand and uses parse_value to get past values it does not
 * need.
 */
#include "http/json_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

#include "util/text.h"

namespace zv::http {

namespace {

using Json = nlohmann::json;

// Nesting deeper than this is refused, so that a hostile body cannot exhaust the stack.
constexpr int kMaxDepth = 128;

// These messages carry no position; error_message appends it. The list and object forms are for
// text that ends between the tokens of a container, while text that ends where a value is due gets
// the value form: "[1" reports a list, "[1," reports a value.
constexpr char kEofValue[] = "EOF while parsing a value";
constexpr char kEofList[] = "EOF while parsing a list";
constexpr char kEofObject[] = "EOF while parsing an object";
constexpr char kEofString[] = "EOF while parsing a string";
constexpr char kExpectedValue[] = "expected value";
constexpr char kExpectedIdent[] = "expected ident";
constexpr char kExpectedColon[] = "expected `:`";
constexpr char kExpectedListEnd[] = "expected `,` or `]`";
constexpr char kExpectedObjectEnd[] = "expected `,` or `}`";
constexpr char kKeyNotString[] = "key must be a string";
constexpr char kTrailingComma[] = "trailing comma";
constexpr char kTrailingCharacters[] = "trailing characters";
constexpr char kInvalidNumber[] = "invalid number";
constexpr char kNumberOutOfRange[] = "number out of range";
constexpr char kInvalidEscape[] = "invalid escape";
constexpr char kControlCharacter[] =
    "control character (\\u0000-\\u001F) found while parsing a string";
constexpr char kInvalidCodePoint[] = "invalid unicode code point";
constexpr char kLoneSurrogate[] = "lone leading surrogate in hex escape";
constexpr char kHexEscapeEnd[] = "unexpected end of hex escape";
constexpr char kRecursionLimit[] = "recursion limit exceeded";

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Gives 0 to 15, or -1 for a byte that is no hex digit; parse_hex4 tests the sign before it casts
// the result to unsigned.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes one to four bytes, depending on the size of the code point; each byte after the first
// carries six bits. For 0xE9 the two bytes are 0xC0 | 3 and 0x80 | 0x29, that is C3 A9. Surrogates
// are not checked here: parse_unicode_escape keeps them out.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The decimal exponent of the number's leading digit, to tell an overflow from an underflow.
long leading_exponent(std::string_view number) {
    // std::from_chars reports the same error for a number that is too large and one that is too
    // small, so convert_float needs this second look at the digits.
    std::size_t i = number.starts_with('-') ? 1 : 0;
    long integer_digits = 0;
    bool seen_nonzero = false;
    long fraction_zeros = 0;
    for (; i < number.size() && is_digit(number[i]); ++i) {
        // Leading zeros do not count, so the "0" in "0.001" leaves integer_digits at 0 and the
        // fraction decides.
        if (number[i] != '0') seen_nonzero = true;
        if (seen_nonzero) ++integer_digits;
    }
    if (i < number.size() && number[i] == '.') {
        for (++i; i < number.size() && is_digit(number[i]); ++i) {
            if (seen_nonzero) continue;
            if (number[i] == '0') {
                ++fraction_zeros;
            } else {
                seen_nonzero = true;
            }
        }
    }
    long exponent = 0;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        bool const negative = i < number.size() && number[i] == '-';
        if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
        for (; i < number.size() && is_digit(number[i]); ++i) {
            // No more digits are added once the exponent has reached 100000. That holds it below
            // one million, so a very long run of exponent digits cannot overflow the long.
            if (exponent < 100000) exponent = exponent * 10 + (number[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    // "123.4e5" has three integer digits, which gives 2, and with the exponent 7. "0.001e5" has
    // two zeros after the point, which gives -3, and with the exponent 2.
    long const base = integer_digits > 0 ? integer_digits - 1 : -(fraction_zeros + 1);
    return base + exponent;
}

// Each parse method starts at the current byte and on success leaves pos_ just past what it took.
// peek does no bounds check, so at_end has to be tested before it. After a failure the output
// argument may hold a partial value and pos_ stands somewhere near the fault, so neither is of
// further use.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    [[nodiscard]] bool parse_document(Json& out) {
        if (!parse_value(out, 0)) return false;
        skip_whitespace();
        if (!at_end()) return fail_peek(kTrailingCharacters);
        return true;
    }

    // The first byte after whitespace decides the kind of value. `depth` is the number of
    // containers already open around it; only arrays and objects add to it.
    [[nodiscard]] bool parse_value(Json& out, int depth) {
        skip_whitespace();
        if (at_end()) return fail_eof(kEofValue);
        switch (peek()) {
            case 'n':
                return parse_literal("null", Json(nullptr), out);
            case 't':
                return parse_literal("true", Json(true), out);
            case 'f':
                return parse_literal("false", Json(false), out);
            case '"': {
                std::string s;
                if (!parse_string(s)) return false;
                out = std::move(s);
                return true;
            }
            case '[':
                return parse_array(out, depth + 1);
            case '{':
                return parse_object(out, depth + 1);
            default:
                // A leading '+' or '.' is refused as "expected value", because a JSON number
                // begins with a minus or a digit.
                if (peek() == '-' || is_digit(peek())) return parse_number(out);
                return fail_peek(kExpectedValue);
        }
    }

    // At an opening quote: the decoded text, the closing quote consumed.
    [[nodiscard]] bool parse_string(std::string& out) {
        // The quote is skipped without a look, since callers have already seen it with peek.
        ++pos_;
        while (true) {
            if (at_end()) return fail_eof(kEofString);
            char const c = text_[pos_];
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (c == '\\') {
                ++pos_;
                if (!parse_escape(out)) return false;
                continue;
            }
            auto const byte = static_cast<unsigned char>(c);
            if (byte < 0x20) {
                ++pos_;
                return fail_here(kControlCharacter);
            }
            if (byte < 0x80) {
                out.push_back(c);
                ++pos_;
                continue;
            }
            std::uint32_t cp = 0;
            // A length of 0 is taken as malformed UTF-8. A good sequence is copied byte for byte,
            // so the decoded cp is not needed afterwards.
            std::size_t const len = decode_utf8(text_, pos_, cp);
            if (len == 0) {
                ++pos_;
                return fail_here(kInvalidCodePoint);
            }
            out.append(text_.substr(pos_, len));
            pos_ += len;
        }
    }

    // These four bytes are all that JSON counts as whitespace; a form feed, for example, stops the
    // loop and is left to whoever expects the next token.
    void skip_whitespace() {
        while (!at_end()) {
            char const c = text_[pos_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            ++pos_;
        }
    }

    [[nodiscard]] bool at_end() const { return pos_ >= text_.size(); }
    [[nodiscard]] char peek() const { return text_[pos_]; }
    [[nodiscard]] std::size_t pos() const { return pos_; }
    // Lets the locate functions step over brackets, colons and commas, and go back to the start of
    // a value they have found.
    void set_pos(std::size_t pos) { pos_ = pos; }
    // Has meaning only after a parse method has returned false. Lines are counted here and not
    // while reading, so a successful parse pays nothing for positions.
    [[nodiscard]] std::string error_message() const {
        return error_ + " " + position_text(text_, error_offset_);
    }

private:
    // Returns false so that a caller can record the fault and give up in a single return
    // statement.
    [[nodiscard]] bool fail_at(const char* message, std::size_t offset) {
        error_ = message;
        error_offset_ = offset;
        return false;
    }
    // The fault is the byte about to be read.
    [[nodiscard]] bool fail_peek(const char* message) {
        // An offset is a count of bytes consumed, so one is added to include the faulty byte: for
        // the text "x" pos_ is 0, the offset 1, and the message says column 1.
        return fail_at(message, std::min(pos_ + 1, text_.size()));
    }
    // The fault is what was just read.
    [[nodiscard]] bool fail_here(const char* message) { return fail_at(message, pos_); }
    [[nodiscard]] bool fail_eof(const char* message) { return fail_at(message, text_.size()); }

    // Starts at the first letter, which the caller has only peeked at. "nul" fails as an early end
    // and "nulx" as "expected ident" at column 4, while "nullx" succeeds and leaves the x to the
    // caller.
    [[nodiscard]] bool parse_literal(std::string_view word, Json value, Json& out) {
        for (char const expected : word) {
            if (at_end()) return fail_eof(kEofValue);
            char const c = text_[pos_++];
            if (c != expected) return fail_here(kExpectedIdent);
        }
        out = std::move(value);
        return true;
    }

    // Starts just after the backslash; text that ends there counts as an unfinished string.
    [[nodiscard]] bool parse_escape(std::string& out) {
        if (at_end()) return fail_eof(kEofString);
        char const e = text_[pos_++];
        switch (e) {
            case '"':
                out.push_back('"');
                return true;
            case '\\':
                out.push_back('\\');
                return true;
            case '/':
                out.push_back('/');
                return true;
            case 'b':
                out.push_back('\b');
                return true;
            case 'f':
                out.push_back('\f');
                return true;
            case 'n':
                out.push_back('\n');
                return true;
            case 'r':
                out.push_back('\r');
                return true;
            case 't':
                out.push_back('\t');
                return true;
            case 'u':
                return parse_unicode_escape(out);
            default:
                return fail_here(kInvalidEscape);
        }
    }

    // The length is tested before any digit, so with fewer than four bytes left the fault is the
    // end of the text, even if one of those bytes is no hex digit.
    [[nodiscard]] bool parse_hex4(std::uint32_t& value) {
        if (pos_ + 4 > text_.size()) {
            pos_ = text_.size();
            return fail_eof(kEofString);
        }
        value = 0;
        for (int i = 0; i < 4; ++i) {
            int const h = hex_value(text_[pos_++]);
            if (h < 0) return fail_here(kInvalidEscape);
            value = value * 16 + static_cast<std::uint32_t>(h);
        }
        return true;
    }

    // A code point above 0xFFFF is written as two escapes, a leading surrogate (0xD800 to 0xDBFF)
    // and a trailing one (0xDC00 to 0xDFFF). Half a pair is refused, because a surrogate has no
    // valid UTF-8 form.
    [[nodiscard]] bool parse_unicode_escape(std::string& out) {
        std::uint32_t first = 0;
        if (!parse_hex4(first)) return false;
        if (first >= 0xDC00 && first <= 0xDFFF) return fail_here(kLoneSurrogate);
        if (first < 0xD800 || first > 0xDBFF) {
            append_utf8(out, first);
            return true;
        }
        // The size test has to come first; it keeps the two reads after it within the text.
        if (pos_ + 2 > text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u') {
            pos_ = std::min(pos_ + 1, text_.size());
            return fail_here(kHexEscapeEnd);
        }
        pos_ += 2;
        std::uint32_t second = 0;
        if (!parse_hex4(second)) return false;
        if (second < 0xDC00 || second > 0xDFFF) return fail_here(kLoneSurrogate);
        // Each half carries ten bits. For D83D and DE00 the first gives 0x3D << 10 = 0xF400 and
        // the second 0x200, so the sum is 0x1F600.
        append_utf8(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
        return true;
    }

    // At least one digit is required, which refuses "-", "1." and "1e". A wrong byte is consumed
    // before failing so that the column points at it.
    [[nodiscard]] bool parse_digits_after(const char* eof_message) {
        if (at_end()) return fail_eof(eof_message);
        if (!is_digit(peek())) {
            ++pos_;
            return fail_here(kInvalidNumber);
        }
        while (!at_end() && is_digit(peek())) ++pos_;
        return true;
    }

    // Checks the grammar first and converts afterwards, because from_chars alone would also take
    // forms that JSON does not allow, such as "01" and "1.".
    [[nodiscard]] bool parse_number(Json& out) {
        std::size_t const start = pos_;
        bool const negative = peek() == '-';
        if (negative) ++pos_;
        if (at_end()) return fail_eof(kEofValue);
        // A leading zero has to be the whole integer part: "0.5" passes, "01" fails at column 2.
        if (peek() == '0') {
            ++pos_;
            if (!at_end() && is_digit(peek())) return fail_peek(kInvalidNumber);
        } else if (!parse_digits_after(kEofValue)) {
            return false;
        }
        bool is_integer = true;
        if (!at_end() && peek() == '.') {
            ++pos_;
            is_integer = false;
            if (!parse_digits_after(kEofValue)) return false;
        }
        if (!at_end() && (peek() == 'e' || peek() == 'E')) {
            ++pos_;
            is_integer = false;
            if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
            if (!parse_digits_after(kEofValue)) return false;
        }
        std::string_view const number = text_.substr(start, pos_ - start);
        // 18446744073709551615 still fits and stays exact; one more makes convert_integer return
        // false, and the same digits are then read as a double.
        if (is_integer && convert_integer(number, negative, out)) return true;
        return convert_float(number, out);
    }

    // Integers that fit 64 bits stay integers (negative signed, others unsigned, as
    // nlohmann's own parser stores them); wider ones become floating point.
    static bool convert_integer(std::string_view number, bool negative, Json& out) {
        char const* first = number.data();
        char const* last = number.data() + number.size();
        // The minus sign decides the type, since from_chars does not accept one for an unsigned
        // integer.
        if (negative) {
            std::int64_t v = 0;
            auto const [p, ec] = std::from_chars(first, last, v);
            if (ec != std::errc() || p != last) return false;
            out = v;
        } else {
            std::uint64_t v = 0;
            auto const [p, ec] = std::from_chars(first, last, v);
            if (ec != std::errc() || p != last) return false;
            out = v;
        }
        return true;
    }

    [[nodiscard]] bool convert_float(std::string_view number, Json& out) {
        double v = 0;
        auto const [p, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
        // A number too small for a double becomes a zero that keeps its sign, and one too large is
        // refused: "1e-400" has the leading exponent -400 and gives 0.0, "1e400" has 400 and
        // fails.
        if (ec == std::errc::result_out_of_range) {
            if (leading_exponent(number) > 0) return fail_here(kNumberOutOfRange);
            v = number.starts_with('-') ? -0.0 : 0.0;
        } else if (ec != std::errc()) {
            return fail_here(kInvalidNumber);
        }
        out = v;
        return true;
    }

    [[nodiscard]] bool parse_array(Json& out, int depth) {
        ++pos_;
        // `depth` includes this array, so 128 nested containers are read and the 129th is refused
        // before its contents are looked at.
        if (depth > kMaxDepth) return fail_here(kRecursionLimit);
        out = Json::array();
        skip_whitespace();
        if (at_end()) return fail_eof(kEofList);
        if (peek() == ']') {
            ++pos_;
            return true;
        }
        while (true) {
            Json element;
            if (!parse_value(element, depth)) return false;
            out.push_back(std::move(element));
            skip_whitespace();
            if (at_end()) return fail_eof(kEofList);
            if (peek() == ']') {
                ++pos_;
                return true;
            }
            if (peek() != ',') return fail_peek(kExpectedListEnd);
            ++pos_;
            skip_whitespace();
            // Caught here because parse_value would call the bracket "expected value". If the text
            // ends after the comma, the next round of the loop reports that.
            if (!at_end() && peek() == ']') return fail_peek(kTrailingComma);
        }
    }

    // Works like parse_array, with a key and a colon before each value. Escapes in a key are
    // decoded before it is stored, so two spellings of the same name are one key.
    [[nodiscard]] bool parse_object(Json& out, int depth) {
        ++pos_;
        if (depth > kMaxDepth) return fail_here(kRecursionLimit);
        out = Json::object();
        skip_whitespace();
        if (at_end()) return fail_eof(kEofObject);
        if (peek() == '}') {
            ++pos_;
            return true;
        }
        while (true) {
            // Whitespace has been skipped on both ways to this point, after the opening brace and
            // after a comma.
            if (at_end()) return fail_eof(kEofObject);
            if (peek() != '"') return fail_peek(kKeyNotString);
            std::string key;
            if (!parse_string(key)) return false;
            skip_whitespace();
            if (at_end()) return fail_eof(kEofObject);
            if (peek() != ':') return fail_peek(kExpectedColon);
            ++pos_;
            Json value;
            if (!parse_value(value, depth)) return false;
            // A repeated key keeps its last value.
            out[key] = std::move(value);
            skip_whitespace();
            if (at_end()) return fail_eof(kEofObject);
            if (peek() == '}') {
                ++pos_;
                return true;
            }
            if (peek() != ',') return fail_peek(kExpectedObjectEnd);
            ++pos_;
            skip_whitespace();
            if (!at_end() && peek() == '}') return fail_peek(kTrailingComma);
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
    // Bytes consumed up to and including the fault, which is the form position_text expects.
    std::size_t error_offset_ = 0;
};

// The span of the member `key` inside the object at the reader's position (last occurrence).
std::optional<TextSpan> locate_member(Reader& reader, const std::string& key) {
    // The loop goes on to the closing brace even after a match, because a later member of the same
    // name replaces it. An object that breaks off before its brace gives no result.
    if (reader.at_end() || reader.peek() != '{') return std::nullopt;
    reader.set_pos(reader.pos() + 1);
    std::optional<TextSpan> found;
    while (true) {
        reader.skip_whitespace();
        if (reader.at_end()) return std::nullopt;
        if (reader.peek() == '}') return found;
        // Commas are stepped over without a check of their place, as the text is expected to have
        // been parsed successfully before.
        if (reader.peek() == ',') {
            reader.set_pos(reader.pos() + 1);
            continue;
        }
        std::string name;
        if (reader.peek() != '"' || !reader.parse_string(name)) return std::nullopt;
        reader.skip_whitespace();
        if (reader.at_end() || reader.peek() != ':') return std::nullopt;
        reader.set_pos(reader.pos() + 1);
        reader.skip_whitespace();
        std::size_t const begin = reader.pos();
        Json ignored;
        // The value is parsed only to learn where it ends. Counting depth from 0 again refuses
        // nothing that the parse of the whole text let through.
        if (!reader.parse_value(ignored, 0)) return std::nullopt;
        if (name == key) found = TextSpan{begin, reader.pos()};
    }
}

// Parses and drops every element before the wanted one, so the cost grows with `index`. An index
// past the last element meets the closing bracket and gives no result.
std::optional<TextSpan> locate_element(Reader& reader, std::size_t index) {
    if (reader.at_end() || reader.peek() != '[') return std::nullopt;
    reader.set_pos(reader.pos() + 1);
    for (std::size_t i = 0;; ++i) {
        reader.skip_whitespace();
        if (reader.at_end() || reader.peek() == ']') return std::nullopt;
        std::size_t const begin = reader.pos();
        Json ignored;
        if (!reader.parse_value(ignored, 0)) return std::nullopt;
        if (i == index) return TextSpan{begin, reader.pos()};
        reader.skip_whitespace();
        if (reader.at_end() || reader.peek() != ',') return std::nullopt;
        reader.set_pos(reader.pos() + 1);
    }
}

}  // namespace

std::string position_text(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t column = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    return "at line " + std::to_string(line) + " column " + std::to_string(column);
}

Result<nlohmann::json> parse_json_text(std::string_view text) {
    Reader reader(text);
    Json out;
    if (!reader.parse_document(out)) return fail(reader.error_message());
    return out;
}

std::optional<TextSpan> locate_json_value(std::string_view text,
                                          const std::vector<JsonStep>& steps) {
    Reader reader(text);
    reader.skip_whitespace();
    // With no steps the span stays at the root value, whose end is found after the loop.
    TextSpan span{reader.pos(), reader.pos()};
    for (auto const& step : steps) {
        auto const next = std::holds_alternative<std::string>(step)
                              ? locate_member(reader, std::get<std::string>(step))
                              : locate_element(reader, std::get<std::size_t>(step));
        if (!next) return std::nullopt;
        span = *next;
        // locate_member leaves the reader behind the whole object, so the next step has to go back
        // to where the found value begins.
        reader.set_pos(span.begin);
    }
    Json ignored;
    if (!reader.parse_value(ignored, 0)) return std::nullopt;
    return TextSpan{span.begin, reader.pos()};
}

}  // namespace zv::http
