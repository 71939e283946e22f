/*
 * Splits a sheet part into three stretches: what surrounds the rows goes to the XML stream, the
 * rows are read here from pending_. feed_rows takes one whole row at a time: scan_row and
 * scan_cell gather its cells into row_cells_, then commit_row hands them to the collector. A row
 * cut off by the end of a chunk therefore leaves no trace there and is scanned again once more
 * bytes arrive. The scan functions move a position passed by reference and answer complete, need
 * more or outside; the last ends the scan through outside().
 */
#include "services/spreadsheet/sheet_data_scanner.h"

#include <array>
#include <cstdint>

#include "services/spreadsheet/text_codec.h"
#include "util/text.h"

namespace zv::services::spreadsheet {

namespace {

constexpr std::string_view kSheetDataOpen = "<sheetData";
constexpr std::string_view kSheetDataClose = "</sheetData";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kXmlDeclaration = "<?xml";
// Sheets put little before their rows (views, formats, columns); more than this is no sheet
// the scanner was made for.
constexpr std::size_t kMaxPrologueBytes = 1u << 20;
// Long enough for any entity the scanner resolves ("&#x10FFFF;").
constexpr std::size_t kMaxEntityBytes = 10;
constexpr char kOutsideGrammar[] = "outside the sheet scanner's grammar";

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Narrower than XML, which also allows non-ASCII names; such a name stops the scan here and ends
// as outside the grammar.
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '-' || c == '.';
}

// Whether a name begins here and ends before a space, '>' or '/'; NeedMore when the data
// ends first.
enum class Match { Yes, No, NeedMore };
// A name that reaches exactly to the end of the data is still undecided: "<row" may go on as
// "<row>" or as "<rows>". For the name "row", "ro" gives NeedMore and "rx" gives No. `at` must not
// lie past the end of the data, or substr throws.
Match tag_name_at(std::string_view data, std::size_t at, std::string_view name) {
    std::size_t const end = at + name.size();
    if (data.size() < end)
        return data.substr(at) == name.substr(0, data.size() - at) ? Match::NeedMore : Match::No;
    if (data.substr(at, name.size()) != name) return Match::No;
    if (end == data.size()) return Match::NeedMore;
    char const next = data[end];
    return is_space(next) || next == '>' || next == '/' ? Match::Yes : Match::No;
}

void skip_spaces(std::string_view data, std::size_t& at) {
    while (at < data.size() && is_space(data[at])) ++at;
}

// The characters XML 1.0 allows: surrogates, U+FFFE, U+FFFF and the control characters other than
// tab, line feed and carriage return are left out.
bool is_xml_char(std::uint32_t code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// "&...;" without its delimiters resolved into `out`; false for anything else.
bool resolve_entity(std::string_view name, std::string& out) {
    constexpr std::array<std::pair<std::string_view, char>, 5> kNamed = {
        {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}}};
    for (auto const& [entity, c] : kNamed) {
        if (name == entity) {
            out += c;
            return true;
        }
    }
    // A numeric reference needs '#' and at least one more character, which also makes name[1]
    // readable below. An unknown named entity ends here too.
    if (name.size() < 2 || name[0] != '#') return false;
    // XML takes a lower-case 'x' alone as the hex mark, so "#X41" is read as decimal and fails at
    // the 'X'.
    bool const hex = name[1] == 'x';
    std::string_view const digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    std::uint32_t code = 0;
    for (char const c : digits) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return false;
        }
        // "#x41" gives 4, then 4 * 16 + 1 = 65, the letter A. Checking the limit after each digit
        // keeps the product within 32 bits, however many digits or leading zeros follow.
        code = code * (hex ? 16 : 10) + digit;
        if (code > 0x10FFFF) return false;
    }
    // Checked before encoding because append_utf8 would turn a surrogate into U+FFFD, where the
    // XML parser refuses the document.
    if (!is_xml_char(code)) return false;
    append_utf8(out, static_cast<char32_t>(code));
    return true;
}

enum class Text { Complete, NeedMore, Outside };

// Character data up to the next '<', entities resolved, into `out`. Only what the XML parser
// would give unchanged is read: line ends that it would normalise, controls, "]]>" and text
// that is no UTF-8 (or holds the two non-characters it refuses) are outside.
Text scan_text(std::string_view data, std::size_t& at, std::string& out) {
    out.clear();
    std::size_t const start = at;
    bool beyond_ascii = false;
    // Start of the bytes not yet copied to `out`. Plain text is copied in stretches, at an entity
    // and at the end. For "a&lt;b<", "a" is copied at the '&', '<' is added, `run` moves to 5, and
    // "b" follows after the loop.
    std::size_t run = at;
    while (true) {
        // Text counts as complete only once its '<' is seen, since the next chunk could continue
        // it.
        if (at >= data.size()) return Text::NeedMore;
        char const c = data[at];
        if (c == '<') break;
        auto const byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            beyond_ascii = true;
        } else if (byte < 0x20 && c != '\t' && c != '\n') {
            // A carriage return lands here as well, because the parser would turn it into a line
            // feed.
            return Text::Outside;
        } else if (c == '>' && at - start >= 2 && data[at - 1] == ']' && data[at - 2] == ']') {
            // Looking back is limited to this text, so `at - start` must be at least 2. A lone '>'
            // as in "a>b" is accepted.
            return Text::Outside;
        } else if (c == '&') {
            out.append(data.substr(run, at - run));
            std::size_t const semicolon = data.find(';', at);
            // With more than ten bytes from the '&' on and no semicolon, no entity the scanner
            // resolves can still appear; with fewer, the next chunk may bring it.
            if (semicolon == std::string_view::npos)
                return data.size() - at > kMaxEntityBytes ? Text::Outside : Text::NeedMore;
            if (semicolon - at > kMaxEntityBytes) return Text::Outside;
            if (!resolve_entity(data.substr(at + 1, semicolon - at - 1), out)) return Text::Outside;
            at = semicolon + 1;
            run = at;
            continue;
        }
        ++at;
    }
    out.append(data.substr(run, at - run));
    // The raw bytes are checked, not `out`: characters that came from entities have already passed
    // is_xml_char. Pure ASCII text skips the pass.
    if (beyond_ascii) {
        std::string_view const raw = data.substr(start, at - start);
        if (!is_valid_utf8(raw) || raw.find("\xEF\xBF\xBE") != std::string_view::npos ||
            raw.find("\xEF\xBF\xBF") != std::string_view::npos)
            return Text::Outside;
    }
    return Text::Complete;
}

enum class Tag { Open, Empty, NeedMore, Outside };

// The attributes of a start tag after its name, up to '>' or "/>". Values are read only in
// their plain form: no entities, no white space the parser would normalise, ASCII only.
using Attribute = ScannedSheet::Attribute;

// On Open or Empty, `at` stands just past the tag. On the other results it may stand anywhere
// inside, so a caller that wants to retry must go back to a position of its own. The names and
// values are views into `data`.
Tag scan_attributes(std::string_view data, std::size_t& at, std::vector<Attribute>& attributes) {
    attributes.clear();
    while (true) {
        std::size_t const before = at;
        skip_spaces(data, at);
        if (at >= data.size()) return Tag::NeedMore;
        if (data[at] == '>') {
            ++at;
            return Tag::Open;
        }
        if (data[at] == '/') {
            if (at + 1 >= data.size()) return Tag::NeedMore;
            if (data[at + 1] != '>') return Tag::Outside;
            at += 2;
            return Tag::Empty;
        }
        // Reached when something other than the end of the tag follows with no space between, as
        // in r="A1"t="s".
        if (at == before) return Tag::Outside;  // attributes are set apart by white space
        std::size_t const name_start = at;
        while (at < data.size() && is_name_char(data[at])) ++at;
        if (at >= data.size()) return Tag::NeedMore;
        std::string_view const name = data.substr(name_start, at - name_start);
        if (name.empty()) return Tag::Outside;
        skip_spaces(data, at);
        if (at >= data.size()) return Tag::NeedMore;
        if (data[at] != '=') return Tag::Outside;
        ++at;
        skip_spaces(data, at);
        if (at >= data.size()) return Tag::NeedMore;
        char const quote = data[at];
        if (quote != '"' && quote != '\'') return Tag::Outside;
        // The value ends at the same kind of quote that opened it, so the other kind may stand
        // inside.
        std::size_t const value_start = ++at;
        while (at < data.size() && data[at] != quote) {
            auto const byte = static_cast<unsigned char>(data[at]);
            if (byte < 0x20 || byte >= 0x7F || data[at] == '<' || data[at] == '&')
                return Tag::Outside;
            ++at;
        }
        if (at >= data.size()) return Tag::NeedMore;
        std::string_view const value = data.substr(value_start, at - value_start);
        ++at;
        for (auto const& a : attributes)
            if (a.name == name) return Tag::Outside;  // the parser refuses the document
        attributes.push_back({name, value});
    }
}

// The r, t and s attributes, as the parser's local names see them. A prefixed name with one
// of these local parts, or a namespace declaration, is outside.
bool pick_attributes(const std::vector<Attribute>& attributes, std::optional<std::string_view>* r,
                     std::optional<std::string_view>* t, std::optional<std::string_view>* s) {
    // Rows pass null for `t` and `s`; those names are then skipped as unknown, which keeps the
    // null pointers from being written through. Other attributes are ignored, prefixed or not.
    for (auto const& a : attributes) {
        std::size_t const colon = a.name.rfind(':');
        if (a.name.starts_with("xmlns")) return false;
        std::string_view const local =
            colon == std::string_view::npos ? a.name : a.name.substr(colon + 1);
        bool const known = local == "r" || (t != nullptr && (local == "t" || local == "s"));
        if (!known) continue;
        if (colon != std::string_view::npos) return false;
        if (local == "r") *r = a.value;
        if (local == "t") *t = a.value;
        if (local == "s") *s = a.value;
    }
    return true;
}

// "</name" S? ">" at `at`.
Match end_tag_at(std::string_view data, std::size_t& at, std::string_view name) {
    // Works on a copy of the position: `at` moves past the '>' on Yes alone, so after No or
    // NeedMore the caller can try another reading from the same place.
    std::size_t i = at;
    for (char const c : std::string_view("</")) {
        if (i >= data.size()) return Match::NeedMore;
        if (data[i++] != c) return Match::No;
    }
    for (char const c : name) {
        if (i >= data.size()) return Match::NeedMore;
        if (data[i++] != c) return Match::No;
    }
    skip_spaces(data, i);
    if (i >= data.size()) return Match::NeedMore;
    // This also tells longer names apart: looking for "c", "</col>" fails here at the 'o'.
    if (data[i] != '>') return Match::No;
    at = i + 1;
    return Match::Yes;
}

// Whether the prologue holds only elements and the XML declaration (UTF-8 or none): no
// comments, processing instructions, document types or sections in which "<sheetData" could
// stand without opening the element.
bool plain_prologue(std::string_view prologue) {
    // The byte order mark is skipped so that the declaration is recognised behind it.
    std::size_t at = prologue.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    if (prologue.substr(at).starts_with(kXmlDeclaration)) {
        std::size_t const end = prologue.find("?>", at);
        if (end == std::string_view::npos) return false;
        std::string_view const declaration = prologue.substr(at, end - at);
        std::size_t const encoding = declaration.find("encoding");
        if (encoding != std::string_view::npos) {
            std::size_t const quote = declaration.find_first_of("\"'", encoding);
            if (quote == std::string_view::npos) return false;
            // Takes the five characters after the quote in lower case and then requires the same
            // quote again, so "UTF-8" passes while "utf-8x" or "utf-16" does not.
            std::string const name = ascii_lower(declaration.substr(quote + 1, 5));
            if (name != "utf-8" || declaration.size() <= quote + 6 ||
                declaration[quote + 6] != declaration[quote])
                return false;
        }
        at = end + 2;
    }
    std::string_view const rest = prologue.substr(at);
    // "<!" covers comments, CDATA sections and document types. The declaration was stepped over
    // above, so a "<?" found here is a processing instruction.
    return rest.find("<!") == std::string_view::npos && rest.find("<?") == std::string_view::npos;
}

}  // namespace

// `cells` is kept by reference and must outlive this object.
ScannedSheet::ScannedSheet(XmlHandler& handler, SheetCells& cells)
    : stream_(handler, XmlNames::LocalOnly), cells_(cells) {}

// Sets the flag before failing, which is how outside_grammar() tells this failure from an error of
// the collector or the parser.
Status ScannedSheet::outside() {
    outside_grammar_ = true;
    return fail(kOutsideGrammar);
}

Status ScannedSheet::feed(std::string_view chunk) {
    switch (phase_) {
        case Phase::Prologue:
            pending_.append(chunk);
            return feed_prologue();
        case Phase::Rows:
            pending_.append(chunk);
            return feed_rows();
        case Phase::Epilogue:
            return stream_.feed(chunk);
    }
    return {};
}

Status ScannedSheet::finish() {
    if (phase_ == Phase::Rows) return outside();  // the part ends inside its rows
    // No complete opening tag of the rows was found, so the held bytes have not been parsed yet.
    // They go to the parser in one piece, which judges them as it would any document.
    if (phase_ == Phase::Prologue) {
        auto fed = stream_.feed(pending_);
        pending_.clear();
        if (!fed) return fed;
    }
    return stream_.finish();
}

// Holds back all bytes until the opening tag is complete. Until then the handler has received no
// events, and a tag split between two chunks is still found because pending_ keeps both parts.
Status ScannedSheet::feed_prologue() {
    std::size_t const open = pending_.find(kSheetDataOpen);
    if (open == std::string::npos) {
        if (pending_.size() > kMaxPrologueBytes) return outside();
        return {};
    }
    std::string_view const data = pending_;
    Match const name = tag_name_at(data, open + 1, kSheetDataOpen.substr(1));
    if (name == Match::NeedMore) return {};
    if (name == Match::No || !plain_prologue(data.substr(0, open))) return outside();
    std::size_t const close = data.find('>', open);
    if (close == std::string_view::npos) return {};
    bool const empty = data[close - 1] == '/';
    // The parser gets the opening tag too, so that it matches the closing tag feed_rows sends
    // later. `data` is a view of pending_, so feeding must come before the erase.
    auto fed = stream_.feed(data.substr(0, close + 1));
    if (!fed) return fed;
    pending_.erase(0, close + 1);
    phase_ = empty ? Phase::Epilogue : Phase::Rows;
    // An empty element has no closing tag to wait for; what follows it goes straight to the
    // parser.
    if (empty) {
        auto rest = stream_.feed(pending_);
        pending_.clear();
        return rest;
    }
    // The same chunk may already hold rows, so they are read now and not at the next feed.
    return feed_rows();
}

// Consumes as many whole rows as pending_ holds. `at` marks the end of the last finished row
// whenever the loop breaks, and the bytes before it are dropped at the end. pending_ must not
// change during the loop, as `data` and the attribute views point into it.
Status ScannedSheet::feed_rows() {
    std::string_view const data = pending_;
    std::size_t at = 0;
    while (true) {
        skip_spaces(data, at);
        if (at >= data.size()) break;
        if (data[at] != '<') return outside();
        std::size_t const row_start = at;
        Match const close = end_tag_at(data, at, kSheetDataClose.substr(2));
        if (close == Match::NeedMore) break;
        if (close == Match::Yes) {
            phase_ = Phase::Epilogue;
            // Sends the closing tag along with what follows. The parser thus sees the rows'
            // element open and close with nothing between, while the rows themselves went to the
            // collector.
            auto fed = stream_.feed(data.substr(row_start));
            pending_.clear();
            return fed;
        }
        Match const row = tag_name_at(data, at + 1, "row");
        if (row == Match::NeedMore) break;
        if (row == Match::No) return outside();
        Scan const scanned = scan_row(at);
        if (scanned == Scan::Outside) return outside();
        if (scanned == Scan::NeedMore) {
            // Back to the row's '<', so that the unfinished row stays in pending_ and is scanned
            // from its start next time.
            at = row_start;
            break;
        }
        // The row was well formed but the collector refused it; its own error goes out, and the
        // grammar flag stays unset.
        if (!scanned_row_status_) return std::move(scanned_row_status_);
    }
    pending_.erase(0, at);
    return {};
}

// Expects `at` on a "<row" the caller has matched. Complete means the row was read to its end and
// offered to the collector, whose answer waits in scanned_row_status_.
ScannedSheet::Scan ScannedSheet::scan_row(std::size_t& at) {
    std::string_view const data = pending_;
    at += 4;  // "<row"
    Tag const tag = scan_attributes(data, at, attributes_);
    if (tag == Tag::NeedMore) return Scan::NeedMore;
    if (tag == Tag::Outside) return Scan::Outside;
    std::optional<std::string_view> r;
    if (!pick_attributes(attributes_, &r, nullptr, nullptr)) return Scan::Outside;
    row_cell_count_ = 0;
    if (tag == Tag::Open) {
        while (true) {
            skip_spaces(data, at);
            if (at >= data.size()) return Scan::NeedMore;
            Match const end = end_tag_at(data, at, "row");
            if (end == Match::NeedMore) return Scan::NeedMore;
            if (end == Match::Yes) break;
            if (data[at] != '<') return Scan::Outside;
            Match const cell = tag_name_at(data, at + 1, "c");
            if (cell == Match::NeedMore) return Scan::NeedMore;
            if (cell == Match::No) return Scan::Outside;
            // Grows only when this row has more cells than any before it. Entries past
            // row_cell_count_ are leftovers kept for their buffers and must not be read.
            if (row_cell_count_ == row_cells_.size()) row_cells_.emplace_back();
            Scan const scanned = scan_cell(at, row_cells_[row_cell_count_]);
            if (scanned != Scan::Complete) return scanned;
            ++row_cell_count_;
        }
    }
    // Committing comes last, after the whole row is known to be readable. Handing over cells
    // earlier would deliver them twice when a cut-off row is scanned again.
    scanned_row_status_ = commit_row(r);
    return Scan::Complete;
}

ScannedSheet::Scan ScannedSheet::scan_cell(std::size_t& at, Cell& cell) {
    std::string_view const data = pending_;
    at += 2;  // "<c"
    Tag const tag = scan_attributes(data, at, attributes_);
    if (tag == Tag::NeedMore) return Scan::NeedMore;
    if (tag == Tag::Outside) return Scan::Outside;
    // The entry may still hold an earlier row's data, so its fields are reset. The strings in
    // `values` stay for reuse, and value_count says how many of them belong to this cell.
    cell.r.reset();
    cell.t.reset();
    cell.s.reset();
    cell.value_count = 0;
    if (!pick_attributes(attributes_, &cell.r, &cell.t, &cell.s)) return Scan::Outside;
    // From here attributes_ is reused for the child elements. The views picked into the cell are
    // unaffected, as they point into pending_.
    if (tag == Tag::Empty) return Scan::Complete;
    while (true) {
        skip_spaces(data, at);
        if (at >= data.size()) return Scan::NeedMore;
        Match const end = end_tag_at(data, at, "c");
        if (end == Match::NeedMore) return Scan::NeedMore;
        if (end == Match::Yes) return Scan::Complete;
        if (data[at] != '<') return Scan::Outside;
        Match const value = tag_name_at(data, at + 1, "v");
        Match const formula = value == Match::Yes ? Match::No : tag_name_at(data, at + 1, "f");
        if (value == Match::NeedMore || formula == Match::NeedMore) return Scan::NeedMore;
        if (value == Match::No && formula == Match::No) return Scan::Outside;
        at += 2;
        Tag const child = scan_attributes(data, at, attributes_);
        if (child == Tag::NeedMore) return Scan::NeedMore;
        if (child == Tag::Outside) return Scan::Outside;
        // Attributes are accepted on a formula, where they are dropped, but not on a value.
        if (value == Match::Yes && !attributes_.empty()) return Scan::Outside;
        std::string* text = &formula_text_;
        if (value == Match::Yes) {
            if (cell.value_count == cell.values.size()) cell.values.emplace_back();
            text = &cell.values[cell.value_count++];
            // Needed for "<v/>", which skips scan_text: without it the cell would report text left
            // from an earlier row. An empty value still counts as one.
            text->clear();
        }
        if (child == Tag::Empty) continue;
        Text const read = scan_text(data, at, *text);
        if (read == Text::NeedMore) return Scan::NeedMore;
        if (read == Text::Outside) return Scan::Outside;
        Match const closed = end_tag_at(data, at, value == Match::Yes ? "v" : "f");
        if (closed == Match::NeedMore) return Scan::NeedMore;
        if (closed == Match::No) return Scan::Outside;
    }
}

// Replays the row in the order SheetCells expects: the row, then for each cell its start, its
// values and its end. It stops at the first failure, leaving the remaining cells undelivered. The
// views must still be valid, so this runs before pending_ is trimmed.
Status ScannedSheet::commit_row(std::optional<std::string_view> r) {
    auto status = cells_.start_row(r);
    if (!status) return status;
    for (std::size_t i = 0; i < row_cell_count_; ++i) {
        Cell const& cell = row_cells_[i];
        status = cells_.start_cell(cell.r, cell.t, cell.s);
        if (!status) return status;
        for (std::size_t v = 0; v < cell.value_count; ++v) cells_.cell_value(cell.values[v]);
        status = cells_.end_cell();
        if (!status) return status;
    }
    return {};
}

}  // namespace zv::services::spreadsheet
