#include "ScaledPng.h"

#include "Paths.h"

#include <QScopeGuard>

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kChannels = 4;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// The sums of the premultiplied samples of the input pixels that fall into one output row.
struct RowAverages {
    RowAverages(png_uint_32 inWidth, int outWidth)
        : input(size_t(inWidth) * kChannels)
        , column(inWidth)
        , columns(size_t(outWidth))
        , sums(size_t(outWidth) * kChannels)
    {
        for (png_uint_32 x = 0; x < inWidth; ++x) {
            column[x] = quint32(quint64(x) * quint64(outWidth) / inWidth);
            ++columns[column[x]];
        }
    }

    // Adds one decoded row of blue, green, red and alpha samples.
    void add(const png_byte* pixels)
    {
        for (size_t x = 0; x < column.size(); ++x) {
            const png_byte* pixel = pixels + x * kChannels;
            quint64* sum = sums.data() + size_t(column[x]) * kChannels;
            const quint64 alpha = pixel[3];
            sum[0] += pixel[0] * alpha;
            sum[1] += pixel[1] * alpha;
            sum[2] += pixel[2] * alpha;
            sum[3] += alpha;
        }
        ++rows;
    }

    // Writes the averages of the rows added since the last call to `line` and starts afresh.
    void flush(QRgb* line)
    {
        for (size_t x = 0; x < columns.size(); ++x) {
            const quint64 count = quint64(columns[x]) * rows;
            quint64* sum = sums.data() + x * kChannels;
            // Premultiplied, each colour at most its alpha: floor(c·a / 255n) <= floor(a / n).
            line[x] = qRgba(int(sum[2] / (count * 255)), int(sum[1] / (count * 255)), int(sum[0] / (count * 255)),
                            int(sum[3] / count));
            std::fill(sum, sum + kChannels, 0);
        }
        rows = 0;
    }

    std::vector<png_byte> input;
    std::vector<quint32> column;
    std::vector<quint32> columns;
    std::vector<quint64> sums;
    quint32 rows = 0;
};

void stopOnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Decodes every row into `image`. libpng reports an error by a long jump back into this frame,
// so nothing in it has a destructor to skip and nothing set after the jump point is read after
// the jump.
bool decodeRows(png_structp png, png_uint_32 height, RowAverages& averages, QImage& image)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const quint64 outHeight = quint64(image.height());
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, averages.input.data(), nullptr);
        averages.add(averages.input.data());
        const quint64 target = quint64(y) * outHeight / height;
        const bool lastOfTarget = y + 1 == height || quint64(y + 1) * outHeight / height != target;
        if (lastOfTarget)
            averages.flush(reinterpret_cast<QRgb*>(image.scanLine(int(target))));
    }
    return true;
}

// Sets libpng up to hand over every row as 8-bit blue, green, red and alpha, whatever the
// picture's colour type and depth; false when the picture cannot be read that way.
bool readsAsBgra(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    int depth = 0;
    int colourType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, width, height, &depth, &colourType, &interlace, nullptr, nullptr);
    if (interlace != PNG_INTERLACE_NONE || *width == 0 || *height == 0
        || qint64(*width) * qint64(*height) > ScaledPng::kMaxPixels)
        return false;
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == size_t(*width) * kChannels;
}

} // namespace

namespace ScaledPng {

std::optional<QImage> read(const QString& path, const QSize& size)
{
    const std::unique_ptr<FILE, FileCloser> file(std::fopen(Paths::encoded(path).constData(), "rbe"));
    if (!file || size.isEmpty())
        return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stopOnError, ignoreWarning);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    const auto destroy = qScopeGuard([&png, &info] { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); });
    if (!info)
        return std::nullopt;
    png_init_io(png, file.get());
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    if (!readsAsBgra(png, info, &width, &height) || png_uint_32(size.width()) > width
        || png_uint_32(size.height()) > height)
        return std::nullopt;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    RowAverages averages(width, size.width());
    if (!decodeRows(png, height, averages, image))
        return std::nullopt;
    return image;
}

} // namespace ScaledPng
