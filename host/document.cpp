// In-memory documents and descriptor items of the test host.
#include <cstring>
#include <new>

#include "host/host.h"

namespace qf::host {

// Depth 32 gives 4 bytes and 16 gives 2. Every other depth gives 1.
int32_t BytesPerSample(int32_t depth) { return depth == 32 ? 4 : depth == 16 ? 2 : 1; }

int32_t DocumentPlanes(const Document& doc) { return doc.colorPlanes + (doc.hasAlpha ? 1 : 0); }

// A 16-bit sample's maximum is 32768, not 65535. 32-bit samples are floats whose maximum is 1.0.
double SampleMaximum(int32_t depth) { return depth == 32 ? 1.0 : depth == 16 ? 32768.0 : 255.0; }

namespace {

ImageMemoryFault gImageMemoryFault;
int32_t gImageAllocations = 0;

}  // namespace

void BeforeImageAllocation(size_t bytes) {
    // The allocation counter advances only while nth is above 0. Either the nth call or a request
    // larger than largest throws bad_alloc.
    const bool nth = gImageMemoryFault.nth > 0 && ++gImageAllocations == gImageMemoryFault.nth;
    if (nth || ImageMemoryFaultRefuses(bytes)) throw std::bad_alloc();
}

void SetImageMemoryFault(const ImageMemoryFault& fault) {
    gImageMemoryFault = fault;
    // Resetting the counter makes nth count from the calls made after this one.
    gImageAllocations = 0;
}

bool ImageMemoryFaultRefuses(size_t bytes) {
    return gImageMemoryFault.largest > 0 && bytes > gImageMemoryFault.largest;
}

Document DocumentShape(int32_t width, int32_t height, int32_t colorPlanes, int32_t depth, bool hasAlpha) {
    Document doc;
    doc.width = width;
    doc.height = height;
    doc.colorPlanes = colorPlanes;
    doc.hasAlpha = hasAlpha;
    doc.depth = depth;
    return doc;
}

Document MakeDocument(int32_t width, int32_t height, int32_t colorPlanes, int32_t depth, bool hasAlpha) {
    Document doc = DocumentShape(width, height, colorPlanes, depth, hasAlpha);
    // For example, 100 by 50 pixels with three colours, alpha and 16-bit depth gives 100*50*4*2 =
    // 40000 bytes.
    const size_t bytes = size_t(width) * size_t(height) * size_t(DocumentPlanes(doc)) * size_t(BytesPerSample(depth));
    // Checked before the buffer is filled, so a refused allocation throws before any memory is
    // taken.
    BeforeImageAllocation(bytes);
    doc.pixels.assign(bytes, 0);
    return doc;
}

int16_t DocumentImageMode(const Document& doc) {
    // Any plane count other than 1 is treated as colour. Any depth other than 16 or 32 gets an
    // 8-bit mode.
    const bool grey = doc.colorPlanes == 1;
    switch (doc.depth) {
        case 16: return grey ? kModeGray16 : kModeRGB48;
        case 32: return grey ? kModeGray32 : kModeRGB96;
        default: return grey ? kModeGrayScale : kModeRGB;
    }
}

// Samples are interleaved by pixel, with rows top-down. Width 10, four planes and 16-bit depth put
// x 2, y 1, plane 3 at ((1*10+2)*4+3)*2 = 102.
static size_t SampleOffset(const Document& doc, int32_t x, int32_t y, int32_t plane) {
    return ((size_t(y) * size_t(doc.width) + size_t(x)) * size_t(DocumentPlanes(doc)) + size_t(plane)) *
           size_t(BytesPerSample(doc.depth));
}

// x, y and plane must lie inside the document; no bounds are checked.
double GetSample(const Document& doc, int32_t x, int32_t y, int32_t plane) {
    const uint8_t* p = doc.pixels.data() + SampleOffset(doc, x, y, plane);
    switch (doc.depth) {
        case 16: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case 32: {
            float v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default: return *p;
    }
}

void SetSample(Document& doc, int32_t x, int32_t y, int32_t plane, double value) {
    uint8_t* p = doc.pixels.data() + SampleOffset(doc, x, y, plane);
    switch (doc.depth) {
        case 16: {
            // A plain cast, so a fraction is cut off: 200.7 is stored as 200.
            const uint16_t v = uint16_t(value);
            std::memcpy(p, &v, 2);
            break;
        }
        case 32: {
            const float v = float(value);
            std::memcpy(p, &v, 4);
            break;
        }
        default: *p = uint8_t(value); break;
    }
}

const DescriptorItem* FindItem(const Descriptor& d, uint32_t key) {
    // Returns the first item with the key; later items with the same key are never found.
    for (const DescriptorItem& item : d) {
        if (item.key == key) return &item;
    }
    return nullptr;
}

DescriptorItem IntegerItem(uint32_t key, int32_t value) {
    DescriptorItem item;
    item.key = key;
    item.type = FourCC("long");
    item.integer = value;
    return item;
}

DescriptorItem BooleanItem(uint32_t key, bool value) {
    DescriptorItem item;
    item.key = key;
    item.type = FourCC("bool");
    item.integer = value ? 1 : 0;
    return item;
}

DescriptorItem EnumeratedItem(uint32_t key, uint32_t enumType, uint32_t value) {
    DescriptorItem item;
    item.key = key;
    item.type = FourCC("enum");
    item.enumType = enumType;
    item.enumValue = value;
    return item;
}

std::string FourCCText(uint32_t code) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) {
        // The most significant byte comes first. Bytes outside printable ASCII show as '?'.
        const char c = char((code >> (24 - 8 * i)) & 0xFF);
        s[size_t(i)] = (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

}  // namespace qf::host
