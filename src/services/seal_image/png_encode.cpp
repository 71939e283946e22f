// PNG encoding through libpng. libpng reports errors by longjmp, so the functions that call it
// hold only trivially destructible locals.

#include "services/seal_image/png_encode.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <system_error>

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

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

[[nodiscard]] std::string errno_text() {
    return std::generic_category().message(errno);
}

}  // namespace

// libpng's write state over one open file.
struct PngFileWriter::Encoder {
    Encoder() {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, &on_error, &on_warning);
        if (png != nullptr) info = png_create_info_struct(png);
    }
    ~Encoder() { png_destroy_write_struct(&png, info != nullptr ? &info : nullptr); }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    [[nodiscard]] Result<void> start(std::FILE* out, std::uint32_t width, std::uint32_t height) {
        if (png == nullptr || info == nullptr) return fail("cannot start the PNG encoder");
        if (!write_header(out, width, height)) return fail(state.error);
        return {};
    }
    [[nodiscard]] Result<void> row(const std::uint8_t* pixels) {
        if (!write_one_row(pixels)) return fail(state.error);
        return {};
    }
    [[nodiscard]] Result<void> end() {
        if (!write_end()) return fail(state.error);
        return {};
    }

    WriteState state;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::unique_ptr<std::FILE, FileCloser> file;

private:
    [[nodiscard]] bool write_header(std::FILE* out, std::uint32_t width, std::uint32_t height) {
        if (setjmp(png_jmpbuf(png))) return false;
        png_init_io(png, out);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, kCompressionLevel);
        png_write_info(png, info);
        return true;
    }
    [[nodiscard]] bool write_one_row(const std::uint8_t* pixels) {
        if (setjmp(png_jmpbuf(png))) return false;
        png_write_row(png, pixels);
        return true;
    }
    [[nodiscard]] bool write_end() {
        if (setjmp(png_jmpbuf(png))) return false;
        png_write_end(png, nullptr);
        return true;
    }
};

Result<void> encode_png(const RgbaImage& image, std::FILE* file) {
    PngFileWriter::Encoder encoder;
    if (auto started = encoder.start(file, image.width(), image.height()); !started) return started;
    for (std::uint32_t y = 0; y < image.height(); ++y)
        if (auto written = encoder.row(image.row(y)); !written) return written;
    return encoder.end();
}

Result<std::unique_ptr<PngFileWriter>> PngFileWriter::open(const std::filesystem::path& target,
                                                           std::uint32_t width,
                                                           std::uint32_t height) {
    std::unique_ptr<PngFileWriter> writer(new PngFileWriter());
    writer->target_ = target;
    writer->temp_ = target;
    writer->temp_ += kTempSuffix + uuid_v4();
    writer->encoder_ = std::make_unique<Encoder>();
    writer->encoder_->file.reset(std::fopen(writer->temp_.c_str(), "wb"));
    if (!writer->encoder_->file) {
        writer->temp_.clear();  // nothing to remove
        return fail(errno_text());
    }
    if (auto started = writer->encoder_->start(writer->encoder_->file.get(), width, height);
        !started)
        return fail(std::move(started).error());
    return writer;
}

PngFileWriter::~PngFileWriter() {
    if (finished_ || temp_.empty()) return;
    encoder_.reset();  // closes the file
    std::error_code ignored;
    std::filesystem::remove(temp_, ignored);
}

Result<void> PngFileWriter::write_row(const std::uint8_t* row) {
    return encoder_->row(row);
}

Result<void> PngFileWriter::finish() {
    if (auto ended = encoder_->end(); !ended) return ended;
    std::FILE* file = encoder_->file.get();
    bool const flushed = std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
    std::string const flush_error = flushed ? std::string() : errno_text();
    bool const closed = std::fclose(encoder_->file.release()) == 0;
    if (!flushed || !closed) return fail(flushed ? errno_text() : flush_error);
    std::error_code ec;
    std::filesystem::rename(temp_, target_, ec);
    if (ec) return fail(ec.message());
    finished_ = true;
    return {};
}

Result<void> write_png_atomically(const RgbaImage& image, const std::filesystem::path& target) {
    auto writer = PngFileWriter::open(target, image.width(), image.height());
    if (!writer) return fail(std::move(writer).error());
    for (std::uint32_t y = 0; y < image.height(); ++y)
        if (auto written = (*writer)->write_row(image.row(y)); !written) return written;
    return (*writer)->finish();
}

}  // namespace zv::services::seal_image
