// Pixels in and out: advance-state, edge fill, sampling, write-back, display-pixels, abort and progress.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "host/host_internal.h"

namespace qf::host {
namespace {

constexpr OSErr kMemFullErr = -108;
constexpr OSErr kIoError = -36;
constexpr OSErr kBadParameters = -30100;
constexpr OSErr kBadMode = -30101;
// No single input, output or mask buffer may exceed 1 GiB; a larger one fails as out of memory.
constexpr int64_t kLargestDelivery = int64_t(1) << 30;
// The display capture never grows past this many pixels in either direction.
constexpr int32_t kLargestCapture = 1 << 14;

// Padding -1 copies the nearest edge pixel, -2 leaves outside samples untouched, and -3 makes any
// request reaching outside fail. A value from 0 to 255 is used as the fill.
constexpr int16_t kPadReplicate = -1;
constexpr int16_t kPadUndefined = -2;
constexpr int16_t kPadError = -3;

int32_t Width(const Rect16& r) { return int32_t(r.right) - r.left; }
int32_t Height(const Rect16& r) { return int32_t(r.bottom) - r.top; }

struct Plane {
    const uint8_t* pixels;  // interleaved document samples, or one byte per pixel for the mask
    int32_t width, height, planes, bytesPerSample;
};

// One delivery: rectangle in the sampled grid, planes lo..hi, integer rate, edge fill.
struct Request {
    Rect16 rect;
    int32_t lo, hi;
    int32_t rate;
    int16_t padding;
};

bool ValidPadding(int16_t p) { return p >= kPadError && p <= 255; }

// Sample count of the sampled grid along one axis.
int32_t SampledSize(int32_t size, int32_t rate) { return (size + rate - 1) / rate; }

// The test is made in the sampled grid: a width of 101 at rate 2 has 51 samples.
bool ReachesOutside(const Request& q, const Plane& src) {
    return q.rect.left < 0 || q.rect.top < 0 || q.rect.right > SampledSize(src.width, q.rate) ||
           q.rect.bottom > SampledSize(src.height, q.rate);
}

// 16-bit samples are scaled to 0..32768, so 255 gives 32768 and 128 gives 16448. Float samples are
// divided by 255, and 8-bit ones take the byte as is.
void FillValue(uint8_t* p, int32_t bytesPerSample, int16_t padding) {
    switch (bytesPerSample) {
        case 2: {
            const uint16_t v = uint16_t((int32_t(padding) * 32768 + 127) / 255);
            std::memcpy(p, &v, 2);
            break;
        }
        case 4: {
            const float v = float(padding) / 255.0f;
            std::memcpy(p, &v, 4);
            break;
        }
        default: *p = uint8_t(padding); break;
    }
}

// Copies the request out of src into a buffer of rowBytes stride; a row gets the whole pixels it holds. Inside
// the image a row of every plane at rate 1 is one block; a plane subset or a sampling rate is gathered pixel
// by pixel. Outside it the edge fill applies: the nearest edge pixel, a fill value, or nothing (undefined).
void Deliver(const Request& q, const Plane& src, uint8_t* out, int32_t rowBytes) {
    const int32_t bps = src.bytesPerSample;
    const int32_t pixelBytes = (q.hi - q.lo + 1) * bps;
    const int32_t sampledW = SampledSize(src.width, q.rate);
    const int32_t sampledH = SampledSize(src.height, q.rate);
    const int32_t left = q.rect.left;
    // Only whole pixels that fit the row stride are written. With rowBytes 10 and 3 bytes per
    // pixel, three columns are written.
    const int32_t right = int32_t(std::min<int64_t>(q.rect.right, left + rowBytes / pixelBytes));
    if (right <= left || sampledW <= 0 || sampledH <= 0) return;
    // Columns [insideLeft, insideRight) lie in the image.
    const int32_t insideLeft = std::clamp(0, left, right);
    const int32_t insideRight = std::clamp(sampledW, insideLeft, right);
    // The single-copy fast path needs rate 1 and every plane, because only then are the source
    // pixels contiguous.
    const bool wholeRows = q.rate == 1 && pixelBytes == src.planes * bps;
    const bool undefined = q.padding == kPadUndefined;
    for (int32_t y = q.rect.top; y < q.rect.bottom; ++y) {
        uint8_t* row = out + int64_t(y - q.rect.top) * rowBytes;
        auto pixel = [&](int32_t x) { return row + int64_t(x - left) * pixelBytes; };
        auto fill = [&](int32_t from, int32_t to) {
            for (int32_t x = from; x < to; ++x)
                for (int32_t p = 0; p < pixelBytes; p += bps) FillValue(pixel(x) + p, bps, q.padding);
        };
        const bool rowInside = y >= 0 && y < sampledH;
        if (!rowInside && undefined) continue;
        // Rows outside the image are skipped when undefined and filled when padding is a value.
        // With replicate, they fall through and copy the nearest edge row through the clamp below.
        if (!rowInside && q.padding >= 0) {
            fill(left, right);
            continue;
        }
        const int32_t sy = std::clamp(y, 0, sampledH - 1);
        // Sampled row sy is full-resolution row sy * rate, and one full row spans width * planes
        // samples.
        const uint8_t* sourceRow = src.pixels + int64_t(sy) * q.rate * src.width * src.planes * bps;
        // Sampled column sx is full-resolution column sx * rate, starting at plane lo.
        auto source = [&](int32_t sx) { return sourceRow + (int64_t(sx) * q.rate * src.planes + q.lo) * bps; };
        if (wholeRows && insideRight > insideLeft) {
            std::memcpy(pixel(insideLeft), source(insideLeft), size_t(insideRight - insideLeft) * size_t(pixelBytes));
        } else {
            for (int32_t x = insideLeft; x < insideRight; ++x) std::memcpy(pixel(x), source(x), size_t(pixelBytes));
        }
        // The columns left and right of the image.
        if (undefined) continue;
        if (q.padding >= 0) {
            fill(left, insideLeft);
            fill(insideRight, right);
            continue;
        }
        // With replicate, outside columns repeat sampled column 0 on the left and the last sampled
        // column on the right.
        for (int32_t x = left; x < insideLeft; ++x) std::memcpy(pixel(x), source(0), size_t(pixelBytes));
        for (int32_t x = insideRight; x < right; ++x) std::memcpy(pixel(x), source(sampledW - 1), size_t(pixelBytes));
    }
}

// Drops the padding at each row's end, so the recording holds the rows back to back.
std::vector<uint8_t> Packed(const uint8_t* data, int32_t rows, int32_t rowBytes, int32_t packedRowBytes) {
    std::vector<uint8_t> packed(size_t(rows) * size_t(packedRowBytes));
    for (int32_t y = 0; y < rows; ++y) {
        std::memcpy(packed.data() + size_t(y) * size_t(packedRowBytes), data + int64_t(y) * rowBytes,
                    size_t(packedRowBytes));
    }
    return packed;
}

// Checks one request; a message for the recording when it cannot be served.
OSErr CheckRequest(Host& host, const char* what, const Request& q, const Plane& src, int32_t planes) {
    // Each failure below records a violation, except an error-padded request that reaches outside
    // the image, which fails without one.
    if (q.lo < 0 || q.hi < q.lo || q.hi >= planes) {
        Violation(host, std::string(what) + " planes " + std::to_string(q.lo) + ".." + std::to_string(q.hi) +
                            " outside the image's " + std::to_string(planes));
        return kBadParameters;
    }
    if (q.rate <= 0) {
        Violation(host, std::string(what) + " sampling rate is not a positive whole number");
        return kBadParameters;
    }
    if (q.rate != 1 && host.options.samplingSupport == 0) {
        Violation(host, std::string(what) + " sampled although the host offers no sampling");
        return kBadParameters;
    }
    if (!ValidPadding(q.padding)) {
        Violation(host, std::string(what) + " padding " + std::to_string(q.padding) + " is not an edge-fill value");
        return kBadParameters;
    }
    if (q.padding == kPadError && ReachesOutside(q, src)) return kBadParameters;
    return 0;
}

// The 16.16 value must be a positive whole number: 0x20000 gives 2, while 0x18000 is rejected.
bool RateFromFixed(Fixed rate, int32_t* out) {
    if (rate <= 0 || (rate & 0xFFFF) != 0) return false;
    *out = rate >> 16;
    return true;
}

Plane ImagePlane(const Document& doc) {
    return {doc.pixels.data(), doc.width, doc.height, DocumentPlanes(doc), BytesPerSample(doc.depth)};
}

// ---- the record's callbacks

OSErr AdvanceStateProc() {
    Host* host = ActiveHost();
    if (!host) return kBadParameters;
    // When this call is set to fail, the output already delivered is still written back and
    // dropped first. The document therefore keeps what the plug-in wrote before the error.
    if (Fires(host->options.failAdvanceState, ++host->state->advanceStateCalls)) {
        WriteBackOutput(*host);
        DropDelivered(*host);
        return kIoError;
    }
    const auto start = std::chrono::steady_clock::now();
    const OSErr served = ServeRequest(*host, true);
    host->recording.advanceSeconds += SecondsSince(start);
    return served;
}

Boolean TestAbortProc() {
    Host* host = ActiveHost();
    if (!host) return 0;
    const int32_t poll = ++host->recording.abortPolls;
    // When abortAtPoll is 3, polls 1 and 2 answer 0 and every poll from the third on answers 1;
    // zero or less never aborts.
    return host->options.abortAtPoll > 0 && poll >= host->options.abortAtPoll ? 1 : 0;
}

void ProgressProc(int32_t done, int32_t total) {
    Host* host = ActiveHost();
    if (host) host->recording.progress.push_back({done, total});
}

// Grows the captured image to at least w x h, keeping what it holds.
void GrowCapture(CapturedImage& img, int32_t w, int32_t h) {
    if (w <= img.width && h <= img.height) return;
    if (w > kLargestCapture || h > kLargestCapture) return;  // drawn far away: only the recorded call
    w = std::max(img.width, w);
    h = std::max(img.height, h);
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3, 0), written(size_t(w) * size_t(h), 0);
    for (int32_t row = 0; row < img.height; ++row) {
        std::memcpy(&rgb[size_t(row) * size_t(w) * 3], &img.rgb[size_t(row) * size_t(img.width) * 3],
                    size_t(img.width) * 3);
        std::memcpy(&written[size_t(row) * size_t(w)], &img.written[size_t(row) * size_t(img.width)],
                    size_t(img.width));
    }
    img.rgb.swap(rgb);
    img.written.swap(written);
    img.width = w;
    img.height = h;
}

void Capture(CapturedImage& img, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
    // Pixels outside the capture are dropped, including everything when GrowCapture refused to
    // grow; written marks the pixels drawn.
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
    const size_t at = size_t(y) * size_t(img.width) + size_t(x);
    img.rgb[at * 3] = r;
    img.rgb[at * 3 + 1] = g;
    img.rgb[at * 3 + 2] = b;
    img.written[at] = 1;
}

// Every call is recorded, including failing ones, with whatever fields it had. The map is checked
// for completeness, then for RGB or gray mode, then that srcRect lies within the bounds.
OSErr DisplayPixelsProc(const PSPixelMap* source, const VRect* srcRect, int32_t dstRow, int32_t dstCol,
                        void* platformContext) {
    Host* host = ActiveHost();
    if (!host) return kBadParameters;
    DisplayCall call{};
    call.dstRow = dstRow;
    call.dstCol = dstCol;
    call.context = platformContext;
    if (source) {
        call.version = source->version;
        call.imageMode = source->imageMode;
        call.rowBytes = source->rowBytes;
        call.colBytes = source->colBytes;
        call.planeBytes = source->planeBytes;
        call.bounds = source->bounds;
    }
    if (srcRect) call.srcRect = *srcRect;
    OSErr result = 0;
    if (!source || !srcRect || !source->baseAddr || source->rowBytes == 0 || source->version < 0 ||
        source->version > 2) {
        Violation(*host, "display-pixels with an incomplete pixel map");
        result = kBadParameters;
    } else if (source->imageMode != kModeRGB && source->imageMode != kModeGrayScale) {
        Violation(*host, "display-pixels of image mode " + std::to_string(source->imageMode));
        result = kBadMode;
    } else if (srcRect->left < source->bounds.left || srcRect->top < source->bounds.top ||
               srcRect->right > source->bounds.right || srcRect->bottom > source->bounds.bottom) {
        Violation(*host, "display-pixels source rectangle outside the pixel map");
        result = kBadParameters;
    } else {
        const auto* base = static_cast<const uint8_t*>(source->baseAddr);
        const bool rgb = source->imageMode == kModeRGB;
        const int32_t width = srcRect->right - srcRect->left, height = srcRect->bottom - srcRect->top;
        GrowCapture(host->display, dstCol + width, dstRow + height);
        // What the plug-in shows also reaches the window it names, as a real host draws it.
        std::vector<uint8_t> shown(platformContext ? size_t(width) * size_t(height) * 3 : 0);
        for (int32_t y = srcRect->top; y < srcRect->bottom; ++y) {
            for (int32_t x = srcRect->left; x < srcRect->right; ++x) {
                // Pixels are addressed by row and column from the map's bounds origin. RGB planes
                // lie planeBytes apart, and gray is repeated into all three channels.
                const uint8_t* p = base + int64_t(y - source->bounds.top) * source->rowBytes +
                                   int64_t(x - source->bounds.left) * source->colBytes;
                const uint8_t r = p[0];
                const uint8_t g = rgb ? p[source->planeBytes] : r;
                const uint8_t b = rgb ? p[2 * source->planeBytes] : r;
                Capture(host->display, dstCol + (x - srcRect->left), dstRow + (y - srcRect->top), r, g, b);
                if (!shown.empty()) {
                    uint8_t* q = &shown[(size_t(y - srcRect->top) * size_t(width) + size_t(x - srcRect->left)) * 3];
                    q[0] = r;
                    q[1] = g;
                    q[2] = b;
                }
            }
        }
        if (!shown.empty()) DrawToContext(platformContext, dstCol, dstRow, width, height, shown.data());
    }
    call.result = result;
    host->recording.displayCalls.push_back(call);
    return result;
}

}  // namespace

RequestFields RequestOf(const HostFilterRecord& r) {
    return {r.inRect,    r.outRect,   r.maskRect,     r.inLoPlane,     r.inHiPlane,    r.outLoPlane,
            r.outHiPlane, r.inputRate, r.maskRate,    r.inputPadding,  r.outputPadding, r.maskPadding};
}

// Compares every request field; used to tell whether a request changed.
bool SameRequest(const RequestFields& a, const RequestFields& b) {
    auto same = [](const Rect16& x, const Rect16& y) {
        return x.top == y.top && x.left == y.left && x.bottom == y.bottom && x.right == y.right;
    };
    return same(a.inRect, b.inRect) && same(a.outRect, b.outRect) && same(a.maskRect, b.maskRect) &&
           a.inLoPlane == b.inLoPlane && a.inHiPlane == b.inHiPlane && a.outLoPlane == b.outLoPlane &&
           a.outHiPlane == b.outHiPlane && a.inputRate == b.inputRate && a.maskRate == b.maskRate &&
           a.inputPadding == b.inputPadding && a.outputPadding == b.outputPadding && a.maskPadding == b.maskPadding;
}

// Pending output is discarded here, so WriteBackOutput must run first to keep it. Buffers are
// freed only in checking mode; otherwise they are kept for reuse.
void DropDelivered(Host& host) {
    HostState& s = *host.state;
    s.servedByPluginHeld = false;
    if (host.options.checking) {
        for (DeliveryBuffer* b : {&s.inBuffer, &s.outBuffer, &s.maskBuffer}) *b = DeliveryBuffer{};
    }
    s.delivered = DeliveredOutput{};
    s.record.inData = nullptr;
    s.record.outData = nullptr;
    s.record.maskData = nullptr;
}

// The written value reaches the document at the selection's weight: src + (out - src) * m / 255.
static void BlendBySelection(Document& doc, const Document& source, int32_t x, int32_t y, int32_t loPlane, int32_t n) {
    // For example, source 100, output 200 and selection 128 give 100 + 100 * 0.502, rounded to
    // 150. A fully selected pixel keeps the written value.
    const double m = source.selection[size_t(int64_t(y) * source.width + x)] / 255.0;
    if (m >= 1.0) return;
    for (int32_t p = loPlane; p < loPlane + n; ++p) {
        const double before = GetSample(source, x, y, p);
        double v = before + (GetSample(doc, x, y, p) - before) * m;
        if (doc.depth != 32) v = std::floor(v + 0.5);
        SetSample(doc, x, y, p, v);
    }
}

// Runs once per delivery, because pending is cleared first.
void WriteBackOutput(Host& host) {
    HostState& s = *host.state;
    DeliveredOutput& d = s.delivered;
    if (!d.pending) return;
    d.pending = false;
    Document& doc = host.document;
    const bool blend = host.options.applySelection && !s.source.selection.empty() &&
                       s.source.width == doc.width && s.source.height == doc.height;
    const int32_t planes = DocumentPlanes(doc);
    const int32_t bps = BytesPerSample(doc.depth);
    const int32_t n = d.hiPlane - d.loPlane + 1;
    // Only the filter area of the image takes output.
    const Rect16& f = s.record.filterRect;
    const int32_t top = std::max<int32_t>({d.rect.top, 0, f.top});
    const int32_t bottom = std::min<int32_t>({d.rect.bottom, doc.height, f.bottom});
    const int32_t left = std::max<int32_t>({d.rect.left, 0, f.left});
    // The columns the delivered stride holds: left 10, rowBytes 30 and 3 bytes per pixel give 20.
    const int32_t held = int32_t(std::min<int64_t>(INT16_MAX, d.rect.left + d.rowBytes / (int64_t(n) * bps)));
    const int32_t right = std::min<int32_t>({d.rect.right, doc.width, f.right, held});
    if (right <= left) return;
    host.recording.writtenPixels += int64_t(std::max(bottom - top, 0)) * (right - left);
    const int32_t pixelBytes = n * bps;
    const int32_t documentPixelBytes = planes * bps;
    for (int32_t y = top; y < bottom; ++y) {
        // The row is read at the delivered buffer's own coordinates, offset to the first clipped
        // column.
        const uint8_t* row = d.data + int64_t(y - d.rect.top) * d.rowBytes + int64_t(left - d.rect.left) * pixelBytes;
        uint8_t* target = doc.pixels.data() + ((int64_t(y) * doc.width + left) * planes + d.loPlane) * bps;
        if (pixelBytes == documentPixelBytes) {
            std::memcpy(target, row, size_t(right - left) * size_t(pixelBytes));
        } else {
            for (int32_t x = 0; x < right - left; ++x)
                std::memcpy(target + int64_t(x) * documentPixelBytes, row + int64_t(x) * pixelBytes, size_t(pixelBytes));
        }
        if (blend) {
            for (int32_t x = left; x < right; ++x) BlendBySelection(doc, s.source, x, y, d.loPlane, n);
        }
    }
}

// The request is captured for the recording before anything changes. Previous output is then
// written back and dropped, so an error leaves the record's data pointers null.
OSErr ServeRequest(Host& host, bool byPlugin) {
    HostState& s = *host.state;
    HostFilterRecord& r = s.record;
    AdvanceCall call{};
    call.byPlugin = byPlugin;
    call.selector = s.currentSelector;
    call.inRect = r.inRect;
    call.outRect = r.outRect;
    call.maskRect = r.maskRect;
    call.inLoPlane = r.inLoPlane;
    call.inHiPlane = r.inHiPlane;
    call.outLoPlane = r.outLoPlane;
    call.outHiPlane = r.outHiPlane;
    call.inputRate = r.inputRate;
    call.maskRate = r.maskRate;
    call.inputPadding = r.inputPadding;
    call.outputPadding = r.outputPadding;
    call.maskPadding = r.maskPadding;

    WriteBackOutput(host);
    DropDelivered(host);

    const Document& src = s.source;
    const int32_t planes = DocumentPlanes(src);
    const int32_t bps = BytesPerSample(src.depth);
    const bool wantIn = !RectEmpty(r.inRect);
    const bool wantOut = !RectEmpty(r.outRect);
    // The mask is served only when the record says a mask exists and the source has a selection.
    const bool wantMask = !RectEmpty(r.maskRect) && r.haveMask && !src.selection.empty();

    int32_t inRate = 1, maskRate = 1;
    OSErr err = 0;
    if (wantIn && !RateFromFixed(r.inputRate, &inRate)) {
        Violation(host, "input rate " + std::to_string(r.inputRate) + " is not a whole sampling factor");
        err = kBadParameters;
    }
    if (!err && wantMask && !RateFromFixed(r.maskRate, &maskRate)) {
        Violation(host, "mask rate " + std::to_string(r.maskRate) + " is not a whole sampling factor");
        err = kBadParameters;
    }
    const Plane image = ImagePlane(src);
    const Plane dest = ImagePlane(host.document);
    const Plane mask{src.selection.data(), src.width, src.height, 1, 1};
    Request in{r.inRect, r.inLoPlane, r.inHiPlane, inRate, r.inputPadding};
    Request out{r.outRect, r.outLoPlane, r.outHiPlane, 1, r.outputPadding};
    const Request msk{r.maskRect, 0, 0, maskRate, r.maskPadding};
    if (!err && wantIn) err = CheckRequest(host, "input", in, image, planes);
    if (!err && wantOut) err = CheckRequest(host, "output", out, dest, planes);
    if (!err && wantMask) err = CheckRequest(host, "mask", msk, mask, 1);

    // Shrinks the plane range by one but never below lo. The record's hi planes below take the
    // reduced value, so the plug-in sees it.
    if (!err && host.options.dropLastPlane) {
        in.hi = std::max(in.lo, in.hi - 1);
        out.hi = std::max(out.lo, out.hi - 1);
    }
    // The stride gains rowPadding and loses rowBytesShortfall. For example, 10 pixels of 3 bytes
    // with a padding of 4 give 34; a shortfall of 5 gives 25, of which Deliver fills 8 pixels.
    const int32_t pad = std::max(0, host.options.rowPadding);
    const int32_t shortfall = std::max(0, host.options.rowBytesShortfall);
    auto rowBytesOf = [&](const Rect16& rect, const Request& q) {
        return std::max<int64_t>(0, int64_t(Width(rect)) * (q.hi - q.lo + 1) * bps + pad - shortfall);
    };
    const int64_t inRowBytes = wantIn ? rowBytesOf(r.inRect, in) : 0;
    const int64_t outRowBytes = wantOut ? rowBytesOf(r.outRect, out) : 0;
    // The mask is one byte per pixel and takes the padding but not the shortfall.
    const int64_t maskRowBytes = wantMask ? int64_t(Width(r.maskRect)) + pad : 0;
    const int64_t inBytes = inRowBytes * (wantIn ? Height(r.inRect) : 0);
    const int64_t outBytes = outRowBytes * (wantOut ? Height(r.outRect) : 0);
    const int64_t maskBytes = maskRowBytes * (wantMask ? Height(r.maskRect) : 0);
    if (!err && (inBytes > kLargestDelivery || outBytes > kLargestDelivery || maskBytes > kLargestDelivery)) {
        Violation(host, "request larger than the host delivers at once");
        err = kMemFullErr;
    }
    if (err) {
        call.result = err;
        host.recording.advances.push_back(std::move(call));
        return err;
    }

    const int64_t offset = std::max(0, host.options.dataOffset);
    // Each buffer is offset + bytes + 1 bytes and is reused when large enough. In checking mode
    // every request gets a fresh buffer filled with newMemoryFill. The pointer handed out starts
    // dataOffset bytes in.
    auto buffer = [&](DeliveryBuffer& b, int64_t bytes) {
        const size_t size = size_t(offset + bytes) + 1;
        if (host.options.checking || b.size < size) {
            BeforeImageAllocation(size);
            b.bytes.reset(new uint8_t[size]);
            b.size = size;
        }
        if (host.options.checking) std::memset(b.bytes.get(), host.options.newMemoryFill, size);
        return b.bytes.get() + offset;
    };
    uint8_t* inData = nullptr;
    uint8_t* outData = nullptr;
    uint8_t* maskData = nullptr;
    // Buffers allocated before a failure stay in HostState.
    try {
        if (wantIn) inData = buffer(s.inBuffer, inBytes);
        if (wantOut) outData = buffer(s.outBuffer, outBytes);
        if (wantMask) maskData = buffer(s.maskBuffer, maskBytes);
    } catch (const std::bad_alloc&) {
        // The host cannot hold what was asked for: the request fails as out of memory, and the host notes
        // that the memory was its own.
        host.recording.hostOutOfMemory = true;
        call.result = kMemFullErr;
        host.recording.advances.push_back(std::move(call));
        return kMemFullErr;
    }
    if (wantIn) {
        uint8_t* data = inData;
        Deliver(in, image, data, int32_t(inRowBytes));
        r.inData = data;
        r.inHiPlane = int16_t(in.hi);
        r.inRowBytes = int32_t(inRowBytes);
        r.inColumnBytes = (in.hi - in.lo + 1) * bps;
        r.inPlaneBytes = bps;
        if (host.options.captureDelivered) {
            const int64_t packedRowBytes = std::max<int64_t>(0, inRowBytes - pad);
            call.input = Packed(data, Height(r.inRect), r.inRowBytes, int32_t(packedRowBytes));
        }
    } else {
        r.inRowBytes = 0;
    }
    if (wantOut) {
        uint8_t* data = outData;
        Deliver(out, dest, data, int32_t(outRowBytes));
        r.outData = data;
        r.outHiPlane = int16_t(out.hi);
        r.outRowBytes = int32_t(outRowBytes);
        r.outColumnBytes = (out.hi - out.lo + 1) * bps;
        r.outPlaneBytes = bps;
        // The output stays pending until the next request or write-back copies it into the
        // document.
        s.delivered = {true, data, r.outRect, int16_t(out.lo), int16_t(out.hi), int32_t(outRowBytes)};
    } else {
        r.outRowBytes = 0;
    }
    if (wantMask) {
        uint8_t* data = maskData;
        Deliver(msk, mask, data, int32_t(maskRowBytes));
        r.maskData = data;
        r.maskRowBytes = int32_t(maskRowBytes);
        if (host.options.captureDelivered) {
            call.mask = Packed(data, Height(r.maskRect), r.maskRowBytes, int32_t(maskRowBytes - pad));
        }
    } else {
        r.maskRowBytes = 0;
    }
    // 32-bit copies of the served rectangles, kept beside the 16-bit ones in s.bigDocument.
    auto wide = [](const Rect16& x) { return VRect{x.top, x.left, x.bottom, x.right}; };
    s.bigDocument.inRect32 = wide(r.inRect);
    s.bigDocument.outRect32 = wide(r.outRect);
    s.bigDocument.maskRect32 = wide(r.maskRect);

    auto area = [](const Rect16& x) { return int64_t(Width(x)) * Height(x); };
    host.recording.inputPixels += wantIn ? area(r.inRect) : 0;
    host.recording.outputPixels += wantOut ? area(r.outRect) : 0;
    host.recording.maskPixels += wantMask ? area(r.maskRect) : 0;
    // The request as served, with the adjusted hi planes; servedByPluginHeld is set only when the
    // plug-in asked.
    s.servedByPlugin = RequestOf(r);
    s.servedByPluginHeld = byPlugin;
    call.result = 0;
    host.recording.advances.push_back(std::move(call));
    return 0;
}

void InstallImageCallbacks(HostState& s) {
    s.record.abortProc = TestAbortProc;
    s.record.progressProc = ProgressProc;
    s.record.advanceState = AdvanceStateProc;
    s.record.displayPixels = DisplayPixelsProc;
}

// Each call needs total above 0 and done within 0..total. Done may drop back to 0 but otherwise
// never decreases: 10, 20, 0, 5 passes, while 10, 5 fails.
bool ProgressMonotonic(const Recording& recording) {
    int32_t last = 0;
    for (const ProgressCall& p : recording.progress) {
        if (p.total <= 0 || p.done < 0 || p.done > p.total) return false;
        if (p.done != 0 && p.done < last) return false;
        last = p.done;
    }
    return true;
}

}  // namespace qf::host
