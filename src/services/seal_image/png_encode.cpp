// PNG encoding through libpng. libpng reports errors by longjmp, so the function that calls it
// holds only trivially destructible locals.

#include "services/seal_image/png_encode.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <system_error>
#include <vector>

#include "util/uuid.h"

namespace zv::services::seal_image {
namespace {

// With the filter chosen per row, zlib level 3 makes files a few per cent larger than its
// default level 6 in a third of the time (a 945 x 945 photograph: 160 ms against 540 ms).
constexpr int kCompressionLevel = 3;
constexpr char kTempSuffix[] = ".tmp-";

struct WriteState {
    std::string error;
};

void on_error(png_structp png, png_const_charp message) {
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    state->error = message != nullptr ? message : "PNG error";
    png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

[[nodiscard]] bool write_all(png_structp png, png_infop info, const RgbaImage& image,
                             std::FILE* file, std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width(), image.height(), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, kCompressionLevel);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return true;
}

class PngWriter {
public:
    PngWriter() {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state_, &on_error, &on_warning);
        if (png_ != nullptr) info_ = png_create_info_struct(png_);
    }
    ~PngWriter() { png_destroy_write_struct(&png_, info_ != nullptr ? &info_ : nullptr); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    [[nodiscard]] Result<void> write(const RgbaImage& image, std::FILE* file) {
        if (png_ == nullptr || info_ == nullptr) return fail("cannot start the PNG encoder");
        std::vector<png_bytep> rows(image.height());
        for (std::uint32_t y = 0; y < image.height(); ++y)
            rows[y] = const_cast<png_bytep>(image.row(y));
        if (!write_all(png_, info_, image, file, rows)) return fail(state_.error);
        return {};
    }

private:
    WriteState state_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

[[nodiscard]] std::string errno_text() {
    return std::generic_category().message(errno);
}

}  // namespace

Result<void> encode_png(const RgbaImage& image, std::FILE* file) {
    PngWriter writer;
    return writer.write(image, file);
}

Result<void> write_png_atomically(const RgbaImage& image, const std::filesystem::path& target) {
    auto temp = target;
    temp += kTempSuffix + uuid_v4();
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temp.c_str(), "wb"));
    if (!file) return fail(errno_text());

    auto const remove_temp = [&temp] {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
    };
    if (auto written = encode_png(image, file.get()); !written) {
        file.reset();
        remove_temp();
        return written;
    }
    bool const flushed = std::fflush(file.get()) == 0 && ::fsync(fileno(file.get())) == 0;
    std::string const flush_error = flushed ? std::string() : errno_text();
    bool const closed = std::fclose(file.release()) == 0;
    if (!flushed || !closed) {
        remove_temp();
        return fail(flushed ? errno_text() : flush_error);
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        remove_temp();
        return fail(ec.message());
    }
    return {};
}

}  // namespace zv::services::seal_image
