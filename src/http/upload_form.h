#pragma once
// The form reading that the upload routes share: one file part named "file" (the last one
// wins), chosen text parts, every other part read and dropped. Each route passes its own text
// for a part that cannot be read; the file checks and their texts are common to all of them.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/multipart.h"
#include "util/app_error.h"
#include "util/result.h"

namespace zv::http {

inline constexpr char kFileFieldName[] = "file";

// The 400 of a form without its "file" part.
inline constexpr char kMissingFilePart[] = "缺少 file 字段";
// The next-part prefix of the image upload routes (logo, seals).
inline constexpr char kImagePartFailed[] = "读取上传数据失败: ";

struct UploadFormRules {
    // Prefix of the 400 when the next part cannot be read, such as "读取上传数据失败: ".
    std::string_view next_part_failure;
    // Whether a file part without bytes ends the request at once.
    bool refuse_empty_file = true;
    // Names of the parts whose text the route wants.
    std::vector<std::string_view> text_fields;
};

struct UploadedFile {
    std::string file_name;   // "" when the part carries none
    std::string_view bytes;  // a view into the request body
};

struct UploadForm {
    std::optional<UploadedFile> file;
    // Text of each wanted part that was sent (the last of a name wins); a part whose data
    // cannot be read or is not UTF-8 counts as "".
    std::vector<std::pair<std::string, std::string>> texts;

    // The text of a part, nullopt when no part of that name came.
    [[nodiscard]] std::optional<std::string_view> text(std::string_view name) const;
};

// Reads the whole form. Errors: the route's next-part text, "读取文件失败: {}", "文件为空"
// (when the rules refuse it) and "文件不能超过 10MB", all 400.
[[nodiscard]] Result<UploadForm, AppError> read_upload_form(MultipartReader& reader,
                                                            const UploadFormRules& rules);

}  // namespace zv::http
