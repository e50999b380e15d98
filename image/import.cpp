// The host's delivered input into an RGBA image buffer (red, green, blue, alpha in memory order), with the
// part outside the delivered area filled by repeating the nearest delivered pixels.
#include "image/import.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "ground/host_samples.h"
#include "ground/rects.h"
#include "image/import_lanes.h"
#include "image/pixel_address.h"
#include "platform/processor.h"

namespace qf {

namespace {

struct HostInput {
    const uint8_t* data;
    int64_t rowBytes;
    Rect16 rect;        // the delivered rectangle, its width cut to the whole pixels of a row
    int32_t step;       // samples per pixel
    int32_t sampleBytes;
    bool colour;
    int32_t alphaIndex;  // -1: full alpha
    HostSampleFormat format;
};

// Where the editable transparency plane lies among a pixel's `planes` delivered samples; -1 when the image has
// none or it lies beyond them.
int32_t EditableAlphaIndex(const HostFilterRecord* host, int32_t planes) {
    const bool transparency = host->filterCase == 4 || host->filterCase == 5;
    return transparency && host->inLayerPlanes >= 0 && host->inLayerPlanes < planes ? host->inLayerPlanes : -1;
}

bool DescribeHostInput(const HostFilterRecord* host, HostInput* in) {
    if (host == nullptr) return false;
    if (host->inData == nullptr || host->inRowBytes <= 0) return false;
    in->format = HostSampleFormatOf(host);
    in->sampleBytes = in->format == kHostSamples8 ? 1 : (in->format == kHostSamples16 ? 2 : 4);
    in->step = int32_t(host->inHiPlane) - host->inLoPlane + 1;
    if (in->step < 1) return false;
    in->data = static_cast<const uint8_t*>(host->inData);
    in->rowBytes = host->inRowBytes;
    in->rect = host->inRect;
    // A row never holds more pixels than its row bytes can carry.
    int64_t fit = in->rowBytes / (int64_t(in->step) * in->sampleBytes);
    if (int64_t(RectWidth(in->rect)) > fit) in->rect.right = int16_t(in->rect.left + fit);
    in->colour = host->planes >= 3 && in->step >= 3;
    in->alphaIndex = EditableAlphaIndex(host, in->step);
    return true;
}

int32_t KindForFormat(HostSampleFormat format) {
    return format == kHostSamples8 ? kPixelRGBA8 : (format == kHostSamples16 ? kPixelRGBA16 : kPixelRGBAFloat);
}

// The buffer holds the host's data kind in whole pixels of that kind (a bordered buffer's 4-byte pixels
// cannot take 8- or 16-byte ones).
bool Receives(const ImageBuffer* buffer, HostSampleFormat format) {
    return buffer->kind == KindForFormat(format) && buffer->bytesPerPixel == BytesPerPixel(buffer->kind);
}

// One pixel of the host's input at p as four samples: grey replicated into three channels, alpha from the
// transparency plane or full.
template <typename Sample>
inline void LoadHostPixel(const HostInput& in, const uint8_t* p, Sample full, Sample c[4]) {
    constexpr int32_t kBytes = int32_t(sizeof(Sample));
    c[0] = LoadSample<Sample>(p);
    c[1] = LoadSample<Sample>(p + (in.colour ? kBytes : 0));
    c[2] = LoadSample<Sample>(p + (in.colour ? 2 * kBytes : 0));
    c[3] = in.alphaIndex >= 0 ? LoadSample<Sample>(p + in.alphaIndex * kBytes) : full;
}

inline const uint8_t* HostPixelAt(const HostInput& in, int32_t hostRow, int32_t hostColumn) {
    return in.data + int64_t(hostRow) * in.rowBytes + int64_t(hostColumn) * in.step * in.sampleBytes;
}

// LoadHostPixel over count pixels, with the layout chosen once: the pixel stores only write the buffer, so
// nothing of the layout is read again inside the loop.
template <typename Sample, bool kColour, bool kAlpha>
void CopyPixels(const uint8_t* p, int32_t pixelBytes, int32_t alphaOffset, int32_t count, Sample* __restrict target,
                Sample full) {
    constexpr int32_t kBytes = int32_t(sizeof(Sample));
    int32_t i = 0;
    if constexpr (kBytes == 1 && kColour && !kAlpha) {
        // Packed red, green, blue bytes: eight pixels a step where the processor has AVX2, then each pixel's
        // four bytes from one load with the fourth made full. The last pixel's load would reach past the row, so
        // it goes the long way.
        if (pixelBytes == 3) {
            if (platform::ProcessorHasAvx2()) {
                i = WidenRgbPixelsAvx2(p, count, reinterpret_cast<uint8_t*>(target), uint8_t(full));
                p += 3 * int64_t(i);
                target += 4 * int64_t(i);
            }
            const uint32_t alpha = uint32_t(full) << 24;
            for (; i + 1 < count; ++i, p += 3, target += 4) {
                uint32_t pixel;
                std::memcpy(&pixel, p, 4);
                pixel = (pixel & 0x00FFFFFFu) | alpha;
                std::memcpy(target, &pixel, 4);
            }
        }
    }
    for (; i < count; ++i, p += pixelBytes, target += 4) {
        target[0] = LoadSample<Sample>(p);
        target[1] = LoadSample<Sample>(p + (kColour ? kBytes : 0));
        target[2] = LoadSample<Sample>(p + (kColour ? 2 * kBytes : 0));
        target[3] = kAlpha ? LoadSample<Sample>(p + alphaOffset) : full;
    }
}

template <typename Sample>
void CopySpan(const HostInput& in, int32_t hostRow, int32_t hostColumn, int32_t count, Sample* target, Sample full) {
    const int32_t pixelBytes = in.step * in.sampleBytes;
    const int32_t alphaOffset = in.alphaIndex * int32_t(sizeof(Sample));
    const uint8_t* p = HostPixelAt(in, hostRow, hostColumn);
    if (in.colour) {
        if (in.alphaIndex >= 0) CopyPixels<Sample, true, true>(p, pixelBytes, alphaOffset, count, target, full);
        else CopyPixels<Sample, true, false>(p, pixelBytes, alphaOffset, count, target, full);
    } else {
        if (in.alphaIndex >= 0) CopyPixels<Sample, false, true>(p, pixelBytes, alphaOffset, count, target, full);
        else CopyPixels<Sample, false, false>(p, pixelBytes, alphaOffset, count, target, full);
    }
}

// count pixels of host row hostRow from column hostColumn (both relative to the delivered rectangle) into
// (x, y) of level 0; the caller has checked that all of them lie inside the host's data and the level.
void ImportSpan(const HostInput& in, ImageBuffer* buffer, int32_t hostRow, int32_t hostColumn, int32_t count,
                int32_t x, int32_t y) {
    for (int32_t done = 0; done < count;) {
        int32_t n;
        uint8_t* row = RunBytes(buffer, 0, x + done, y, &n);
        if (n > count - done) n = count - done;
        switch (in.format) {
            case kHostSamples8:
                CopySpan<uint8_t>(in, hostRow, hostColumn + done, n, row, 255);
                break;
            case kHostSamples16:
                CopySpan<uint16_t>(in, hostRow, hostColumn + done, n, reinterpret_cast<uint16_t*>(row), 32768);
                break;
            case kHostSamplesFloat:
                CopySpan<float>(in, hostRow, hostColumn + done, n, reinterpret_cast<float*>(row), 1.0f);
                break;
        }
        done += n;
    }
}

uint8_t* PixelAddress(ImageBuffer* b, int32_t x, int32_t y) { return PixelBytes(b, 0, x, y); }

void RepeatPixelAlongRow(ImageBuffer* b, int32_t y, int32_t sourceX, int32_t fromX, int32_t toX) {
    const int32_t n = b->bytesPerPixel;
    const uint8_t* source = PixelAddress(b, sourceX, y);
    for (int32_t x = fromX; x <= toX; ++x) std::memcpy(PixelAddress(b, x, y), source, size_t(n));
}

// Columns x0 .. x1 of row from into row to; rows of a level break into runs at the same columns.
void CopyRowPart(ImageBuffer* b, int32_t from, int32_t to, int32_t x0, int32_t x1) {
    for (int32_t x = x0; x <= x1;) {
        int32_t n;
        const uint8_t* source = RunBytes(b, 0, x, from, &n);
        if (n > x1 + 1 - x) n = x1 + 1 - x;
        std::memcpy(PixelAddress(b, x, to), source, size_t(n) * size_t(b->bytesPerPixel));
        x += n;
    }
}

// Fills level 0 outside the block (x0..lastColumn, y0..lastRow): rows above and below first, over the
// block's columns, then whole columns to the left and right, so each corner takes its corner pixel.
void RepeatEdges(ImageBuffer* b, int32_t x0, int32_t y0, int32_t lastColumn, int32_t lastRow) {
    const int32_t width = b->rowLength[0];
    const int32_t height = b->levelHeight[0];
    for (int32_t y = 0; y < y0; ++y) CopyRowPart(b, y0, y, x0, lastColumn);
    for (int32_t y = lastRow + 1; y < height; ++y) CopyRowPart(b, lastRow, y, x0, lastColumn);
    if (x0 > 0) {
        for (int32_t y = 0; y < height; ++y) RepeatPixelAlongRow(b, y, x0, 0, x0 - 1);
    }
    if (lastColumn < width - 1) {
        for (int32_t y = 0; y < height; ++y) RepeatPixelAlongRow(b, y, lastColumn, lastColumn + 1, width - 1);
    }
}

}  // namespace

HostSampleFormat HostSampleFormatOf(const HostFilterRecord* host) {
    switch (HostSampleBits(host)) {
        case 8: return kHostSamples8;
        case 16: return kHostSamples16;
        default: return kHostSamplesFloat;
    }
}

int32_t HostPixelFormat(const HostFilterRecord* host) { return KindForFormat(HostSampleFormatOf(host)); }

namespace {

bool ImportDelivered(const HostFilterRecord* host, ImageBuffer* buffer, const Rect16* rect, bool repeatEdges) {
    if (!HasPixels(buffer) || rect == nullptr) return false;
    HostInput in;
    if (!DescribeHostInput(host, &in) || !Receives(buffer, in.format)) return false;
    // The delivered area inside rect, in 32 bits so that no comparison wraps.
    int32_t top = in.rect.top > rect->top ? in.rect.top : rect->top;
    int32_t left = in.rect.left > rect->left ? in.rect.left : rect->left;
    int32_t bottom = in.rect.bottom < rect->bottom ? in.rect.bottom : rect->bottom;
    int32_t right = in.rect.right < rect->right ? in.rect.right : rect->right;
    int32_t x0 = left - rect->left;
    int32_t y0 = top - rect->top;
    int32_t columns = right - left;
    int32_t rows = bottom - top;
    if (columns > buffer->rowLength[0] - x0) columns = buffer->rowLength[0] - x0;
    if (rows > buffer->levelHeight[0] - y0) rows = buffer->levelHeight[0] - y0;
    if (columns < 1 || rows < 1) return false;
    int32_t hostRow0 = top - in.rect.top;
    int32_t hostColumn0 = left - in.rect.left;
    for (int32_t r = 0; r < rows; ++r) ImportSpan(in, buffer, hostRow0 + r, hostColumn0, columns, x0, y0 + r);
    if (repeatEdges) RepeatEdges(buffer, x0, y0, x0 + columns - 1, y0 + rows - 1);
    return true;
}

}  // namespace

bool ImportHostRect(const HostFilterRecord* host, ImageBuffer* buffer, const Rect16* rect) {
    return ImportDelivered(host, buffer, rect, true);
}

bool ImportHostPixels(const HostFilterRecord* host, ImageBuffer* buffer, const Rect16* rect) {
    return ImportDelivered(host, buffer, rect, false);
}

void ImportHostRow(ImageBuffer* buffer, int32_t row, uint8_t useRowOffset, const HostFilterRecord* host, int32_t x0,
                   int32_t y0) {
    if (!HasPixels(buffer)) return;
    HostInput in;
    if (!DescribeHostInput(host, &in) || !Receives(buffer, in.format)) return;
    int32_t hostRow = useRowOffset ? row : 0;
    int32_t y = y0 + row;
    if (hostRow < 0 || hostRow >= RectHeight(in.rect) || y < 0 || y >= buffer->levelHeight[0]) return;
    int32_t count = RectWidth(in.rect);
    int32_t hostColumn = 0;
    int32_t x = x0;
    if (x < 0) {
        hostColumn = -x;
        count += x;
        x = 0;
    }
    if (count > buffer->rowLength[0] - x) count = buffer->rowLength[0] - x;
    if (count < 1) return;
    ImportSpan(in, buffer, hostRow, hostColumn, count, x, y);
}

namespace {

// Host pixels packed as first channel << 24 | second << 16 | third << 8 | fourth, the layout chosen once: grey
// replicated, the fourth from the transparency plane or full.
template <int32_t kStep, bool kColour, bool kAlpha>
void PackPixels8(const uint8_t* p, int32_t pixelBytes, int32_t alphaOffset, int32_t count, uint32_t* __restrict target) {
    const int32_t step = kStep > 0 ? kStep : pixelBytes;
    for (int32_t i = 0; i < count; ++i, p += step) {
        const uint32_t c0 = p[0], c1 = p[kColour ? 1 : 0], c2 = p[kColour ? 2 : 0];
        const uint32_t c3 = kAlpha ? p[alphaOffset] : 255u;
        target[i] = (c0 << 24) | (c1 << 16) | (c2 << 8) | c3;
    }
}

void PackSpan8(const HostInput& in, int32_t hostRow, int32_t hostColumn, int32_t count, uint32_t* target) {
    const int32_t pixelBytes = in.step;
    const uint8_t* p = HostPixelAt(in, hostRow, hostColumn);
    if (in.colour && in.alphaIndex < 0 && pixelBytes == 3) return PackPixels8<3, true, false>(p, 3, 0, count, target);
    if (in.colour && in.alphaIndex < 0) return PackPixels8<0, true, false>(p, pixelBytes, 0, count, target);
    if (in.colour) return PackPixels8<0, true, true>(p, pixelBytes, in.alphaIndex, count, target);
    if (in.alphaIndex >= 0) return PackPixels8<0, false, true>(p, pixelBytes, in.alphaIndex, count, target);
    if (pixelBytes == 1) return PackPixels8<1, false, false>(p, 1, 0, count, target);
    PackPixels8<0, false, false>(p, pixelBytes, 0, count, target);
}

// count pixels of host row hostRow from column hostColumn into elements index .. index + count - 1 of a block of
// the format's kind: at 8 bits packed words (PackSpan8), else four samples a pixel.
void StorePackedSpan(const HostInput& in, int32_t hostRow, int32_t hostColumn, int32_t count, void* block,
                     int64_t index) {
    switch (in.format) {
        case kHostSamples8:
            PackSpan8(in, hostRow, hostColumn, count, static_cast<uint32_t*>(block) + index);
            break;
        case kHostSamples16:
            CopySpan<uint16_t>(in, hostRow, hostColumn, count, static_cast<uint16_t*>(block) + 4 * index, 32768);
            break;
        case kHostSamplesFloat:
            CopySpan<float>(in, hostRow, hostColumn, count, static_cast<float*>(block) + 4 * index, 1.0f);
            break;
    }
}

}  // namespace

void CopyHostTileRowsToImage(ImageBuffer* image, const HostFilterRecord* host, int32_t tile, int32_t first,
                             int32_t count) {
    if (image == nullptr || first < 0 || count < 1) return;
    HostInput in;
    if (!DescribeHostInput(host, &in) || image->kind != KindForFormat(in.format)) return;
    if (image->tiles == nullptr || tile < 0 || tile >= image->tileCount || image->tiles[tile].pixels == nullptr) return;
    const ImageTile& t = image->tiles[tile];
    const int64_t rows = std::min({int64_t(t.height), int64_t(RectHeight(in.rect)), int64_t(first) + count});
    const int32_t columns = std::min(t.width, RectWidth(in.rect));
    if (columns < 1) return;
    for (int32_t y = first; y < rows; ++y) StorePackedSpan(in, y, 0, columns, t.pixels, int64_t(y) * t.width);
}

void CopyHostTileToImage(ImageBuffer* image, const HostFilterRecord* host, int32_t tile) {
    CopyHostTileRowsToImage(image, host, tile, 0, kTileSize);
}

void CopyHostRowToImage(ImageBuffer* image, int32_t y, const HostFilterRecord* host) {
    if (image == nullptr) return;
    HostInput in;
    if (!DescribeHostInput(host, &in) || image->kind != KindForFormat(in.format)) return;
    if (y < 0 || y >= image->levelHeight[0] || RectHeight(in.rect) < 1) return;
    const int32_t columns = std::min(RectWidth(in.rect), image->rowLength[0]);
    if (image->pixels != nullptr) {
        if (image->bytesPerPixel != BytesPerPixel(image->kind)) return;  // bordered: 4-byte pixels
        if (columns > 0) StorePackedSpan(in, 0, 0, columns, image->levelPixels[0], int64_t(image->rowLength[0]) * y);
        return;
    }
    // A tiled image: the pixel lies in the level-0 tile that covers it.
    if (image->tiles == nullptr || image->tileCount < 1) return;
    for (int32_t x = 0; x < columns; ++x) {
        const int32_t index = image->firstTile[0] + image->tilesPerRow[0] * (y >> kTileShift) + (x >> kTileShift);
        if (index < 0 || index >= image->tileCount || image->tiles[index].pixels == nullptr) continue;
        const ImageTile& t = image->tiles[index];
        if ((x & (kTileSize - 1)) >= t.width || (y & (kTileSize - 1)) >= t.height) continue;
        StorePackedSpan(in, 0, x, 1, t.pixels, int64_t(y & (kTileSize - 1)) * t.width + (x & (kTileSize - 1)));
    }
}

HostPixelLayout HostPixelLayoutOf(const HostFilterRecord* host) {
    // As DescribeHostInput reads a delivery of every plane.
    return {host->planes, host->planes >= 3, EditableAlphaIndex(host, host->planes)};
}

namespace {

template <typename Sample>
inline void StoreHostPixel(uint8_t* out, const HostPixelLayout& l, Sample c0, Sample c1, Sample c2, Sample c3) {
    StoreSample<Sample>(out, 0, c0);
    if (l.colour) {
        StoreSample<Sample>(out, 1, c1);
        StoreSample<Sample>(out, 2, c2);
    }
    if (l.alphaIndex >= 0) StoreSample<Sample>(out, l.alphaIndex, c3);
}

}  // namespace

bool HoldsHostPixels(const ImageBuffer* image, const HostFilterRecord* host) {
    if (image == nullptr || host == nullptr || !HasPixels(image) || image->kind != HostPixelFormat(host) ||
        image->bytesPerPixel != BytesPerPixel(image->kind))
        return false;
    const HostPixelLayout l = HostPixelLayoutOf(host);
    const int32_t colourSamples = l.colour ? 3 : 1;
    return l.planes == colourSamples + (l.alphaIndex >= colourSamples ? 1 : 0);
}

namespace {

// A run of n packed 8-bit words (first channel << 24 | ... | fourth) into host pixels of the layout. The common
// layouts take tight loops; a pixel's store may reach into the next pixel's samples, never past the run's last.
void PackedWordsToHost(const uint32_t* p, int32_t n, const HostPixelLayout& l, uint8_t* o) {
    if (l.colour && l.planes == 3 && l.alphaIndex < 0) {
        int32_t i = platform::ProcessorHasAvx2() ? NarrowPackedRgbAvx2(p, n, o) : 0;
        for (; i + 1 < n; ++i) {
            const uint32_t bytes = __builtin_bswap32(p[i]);  // the channels in memory order
            std::memcpy(o + 3 * int64_t(i), &bytes, 4);
        }
        if (i < n) {
            const uint32_t bytes = __builtin_bswap32(p[i]);
            std::memcpy(o + 3 * int64_t(i), &bytes, 3);
        }
    } else if (l.colour && l.planes == 4 && l.alphaIndex == 3) {
        int32_t i = 0;
        for (; i + 4 <= n; i += 4) {
            // Each word's bytes reversed: the two bytes of each half swapped, then the halves.
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i halves = _mm_or_si128(_mm_slli_epi16(w, 8), _mm_srli_epi16(w, 8));
            const __m128i bytes =
                _mm_shufflehi_epi16(_mm_shufflelo_epi16(halves, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 4 * int64_t(i)), bytes);
        }
        for (; i < n; ++i) {
            const uint32_t bytes = __builtin_bswap32(p[i]);
            std::memcpy(o + 4 * int64_t(i), &bytes, 4);
        }
    } else if (!l.colour && l.planes == 1 && l.alphaIndex < 0) {
        for (int32_t i = 0; i < n; ++i) o[i] = uint8_t(p[i] >> 24);
    } else if (!l.colour && l.planes == 2 && l.alphaIndex == 1) {
        for (int32_t i = 0; i < n; ++i) {
            o[2 * i] = uint8_t(p[i] >> 24);
            o[2 * i + 1] = uint8_t(p[i]);
        }
    } else {
        for (int32_t i = 0; i < n; ++i, o += l.planes) {
            const uint32_t w = p[i];
            StoreHostPixel<uint8_t>(o, l, uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w));
        }
    }
}

// A run of n pixels of four samples into host pixels of the layout, as above.
template <typename Sample>
void FourSamplesToHost(const Sample* p, int32_t n, const HostPixelLayout& l, uint8_t* o) {
    constexpr int64_t kPixel = 4 * int64_t(sizeof(Sample));
    if (l.colour && l.planes == 3 && l.alphaIndex < 0) {
        constexpr int64_t kHostPixel = 3 * int64_t(sizeof(Sample));
        int32_t i = 0;
        for (; i + 1 < n; ++i) std::memcpy(o + kHostPixel * i, p + 4 * int64_t(i), size_t(kPixel));
        if (i < n) std::memcpy(o + kHostPixel * i, p + 4 * int64_t(i), size_t(kHostPixel));
    } else if (l.colour && l.planes == 4 && l.alphaIndex == 3) {
        std::memcpy(o, p, size_t(kPixel * n));
    } else if (!l.colour && l.planes == 1 && l.alphaIndex < 0) {
        for (int32_t i = 0; i < n; ++i) StoreSample<Sample>(o, i, p[4 * int64_t(i)]);
    } else if (!l.colour && l.planes == 2 && l.alphaIndex == 1) {
        for (int32_t i = 0; i < n; ++i) {
            StoreSample<Sample>(o, 2 * int64_t(i), p[4 * int64_t(i)]);
            StoreSample<Sample>(o, 2 * int64_t(i) + 1, p[4 * int64_t(i) + 3]);
        }
    } else {
        for (int32_t i = 0; i < n; ++i, p += 4, o += l.planes * int64_t(sizeof(Sample)))
            StoreHostPixel<Sample>(o, l, p[0], p[1], p[2], p[3]);
    }
}

}  // namespace

void ReadHostRowFromImage(const ImageBuffer* image, int32_t y, int32_t columns, const HostPixelLayout& l,
                          uint8_t* out) {
    if (!HasPixels(image) || image->bytesPerPixel != BytesPerPixel(image->kind) || y < 0 ||
        y >= image->levelHeight[0])
        return;
    const int32_t end = std::min(columns, image->rowLength[0]);
    if (end < 1) return;
    switch (image->kind) {
        case kPixelRGBA8:
            ForEachRun<uint32_t>(image, 0, y, 0, end, [&](const uint32_t* p, int32_t x, int32_t n) {
                PackedWordsToHost(p, n, l, out + int64_t(x) * l.planes);
            });
            break;
        case kPixelRGBA16:
            ForEachRun<uint16_t, 4>(image, 0, y, 0, end, [&](const uint16_t* p, int32_t x, int32_t n) {
                FourSamplesToHost(p, n, l, out + int64_t(x) * l.planes * 2);
            });
            break;
        case kPixelRGBAFloat:
            ForEachRun<float, 4>(image, 0, y, 0, end, [&](const float* p, int32_t x, int32_t n) {
                FourSamplesToHost(p, n, l, out + int64_t(x) * l.planes * 4);
            });
            break;
        default: break;
    }
}

}  // namespace qf
