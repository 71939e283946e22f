#pragma once
// The magic-byte check of uploaded images: the file must start as its extension says.

#include <string_view>

namespace zv::services {

// The 400 of an image whose bytes do not start as its extension says.
inline constexpr char kSignatureMismatch[] = "文件内容与扩展名不符（魔数校验失败）";

// True when `bytes` begin with the signature of `extension` (lower-case: png, jpg, jpeg, webp,
// gif, bmp); false for any other extension.
[[nodiscard]] bool check_image_signature(std::string_view extension, std::string_view bytes);

}  // namespace zv::services
