#include "ground/host_record_check.h"

#include "ground/rects.h"

namespace qf {

namespace {

constexpr HostImageFormat kFormats[] = {
    {kModeGrayScale, 8, 1}, {kModeRGB, 8, 3},     {kModeGray16, 16, 1},
    {kModeRGB48, 16, 3},    {kModeRGB96, 32, 3}, {kModeGray32, 32, 1},
};

bool TransparencyEditable(const HostFilterRecord* h) { return h->filterCase == 4 || h->filterCase == 5; }

bool PlaneOfPixel(int32_t index, int32_t planes) { return index >= 0 && index < planes; }


// One delivered rectangle of interleaved pixels: every plane of the image, rows of at least the rectangle's
// width. A column step, when the host states one, is the pixel's size (the interleaved layout).
bool DeliveryFits(const Rect16& rect, const void* data, int32_t rowBytes, int32_t columnBytes, int16_t loPlane,
                  int16_t hiPlane, int32_t planes, int64_t pixelBytes) {
    if (RectIsEmpty(&rect)) return true;
    if (data == nullptr || loPlane != 0 || hiPlane != planes - 1) return false;
    if (columnBytes != 0 && columnBytes != pixelBytes) return false;
    return int64_t(rowBytes) >= int64_t(RectWidth(rect)) * pixelBytes;
}

}  // namespace

bool FilterRectInImage(const HostFilterRecord* h) {
    const Rect16& f = h->filterRect;
    return f.left >= 0 && f.top >= 0 && f.left <= f.right && f.top <= f.bottom && f.right <= h->imageSize.h &&
           f.bottom <= h->imageSize.v;
}

const HostImageFormat* FindHostImageFormat(int16_t imageMode) {
    for (const HostImageFormat& f : kFormats) {
        if (f.imageMode == imageMode) return &f;
    }
    return nullptr;
}

ResultCode CheckHostRecord(const HostFilterRecord* h) {
    const HostImageFormat* format = FindHostImageFormat(h->imageMode);
    if (format == nullptr) return kResultCannotRun;
    if (h->depth != 0 && h->depth != format->depth) return kResultCannotRun;
    if (h->planes < format->colourPlanes) return kResultCannotRun;
    if (!FilterRectInImage(h)) return kResultCannotRun;
    // The transparency value is stored at its index inside the pixel, after the colour.
    if (TransparencyEditable(h)) {
        if (h->planes < format->colourPlanes + 1) return kResultCannotRun;
        if (!PlaneOfPixel(h->inLayerPlanes, h->planes) || !PlaneOfPixel(h->outLayerPlanes, h->planes))
            return kResultCannotRun;
    }
    return kResultOk;
}

ResultCode CheckHostDelivery(const HostFilterRecord* h) {
    if (CheckHostRecord(h) != kResultOk) return kResultCannotRun;
    const int64_t pixelBytes = int64_t(h->planes) * (HostSampleBits(h) / 8);
    if (!DeliveryFits(h->inRect, h->inData, h->inRowBytes, h->inColumnBytes, h->inLoPlane, h->inHiPlane, h->planes,
                      pixelBytes) ||
        !DeliveryFits(h->outRect, h->outData, h->outRowBytes, h->outColumnBytes, h->outLoPlane, h->outHiPlane,
                      h->planes, pixelBytes))
        return kResultCannotRun;
    // The selection: one byte a pixel.
    if (h->haveMask && h->maskData != nullptr && !RectIsEmpty(&h->maskRect) &&
        int64_t(h->maskRowBytes) < RectWidth(h->maskRect))
        return kResultCannotRun;
    return kResultOk;
}

}  // namespace qf
