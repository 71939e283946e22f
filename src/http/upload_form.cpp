/*
 * Reads a multipart form part by part into one file and the text fields the rules ask for. The
 * first failure of the part sequence or of the file ends the reading with an error, and the
 * partial form is dropped. Trouble in a text field does not.
 */
#include "http/upload_form.h"

#include <algorithm>

#include "http/route.h"
#include "util/text.h"

namespace zv::http {
namespace {

constexpr char kFileReadFailed[] = "读取文件失败: ";
constexpr char kFileEmpty[] = "文件为空";
constexpr char kFileTooLarge[] = "文件不能超过 10MB";

// A repeated field keeps its first position but takes the last value.
void put_text(UploadForm& form, std::string_view name, std::string text) {
    for (auto& [key, value] : form.texts) {
        if (key == name) {
            value = std::move(text);
            return;
        }
    }
    form.texts.emplace_back(std::string(name), std::move(text));
}

}  // namespace

// The view points into this form's own string, so the form must outlive it.
std::optional<std::string_view> UploadForm::text(std::string_view name) const {
    for (auto const& [key, value] : texts)
        if (key == name) return std::string_view(value);
    return std::nullopt;
}

Result<UploadForm, AppError> read_upload_form(MultipartReader& reader,
                                              const UploadFormRules& rules) {
    UploadForm form;
    for (;;) {
        auto part = reader.next_part();
        if (!part) return fail(bad_request(std::string(rules.next_part_failure) + part.error()));
        if (!part->has_value()) return form;
        PartHeader const& header = **part;

        if (header.name == kFileFieldName) {
            auto data = reader.read_data();
            if (!data) return fail(bad_request(kFileReadFailed + data.error()));
            if (data->empty() && rules.refuse_empty_file) return fail(bad_request(kFileEmpty));
            // The limit is inclusive: 10485760 bytes pass, one more is refused.
            if (data->size() > kUploadFileLimit) return fail(bad_request(kFileTooLarge));
            // A later file part replaces an earlier one.
            form.file = UploadedFile{header.file_name.value_or(""), *data};
            continue;
        }

        auto data = reader.read_data();  // read errors of other parts are not the form's
        bool const wanted =
            std::ranges::find(rules.text_fields, header.name) != rules.text_fields.end();
        if (!wanted) continue;
        // An unreadable or non-UTF-8 field is stored as "", so text() reports it as present but
        // empty, even if an earlier part of that name was good.
        bool const readable = data && is_valid_utf8(*data);
        put_text(form, header.name, readable ? std::string(*data) : std::string());
    }
}

}  // namespace zv::http
