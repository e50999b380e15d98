// Copying the host's delivered input into an RGBA image buffer, with the margin outside the image filled by
// repeating the nearest edge pixels.
#pragma once

#include <cstdint>

#include "ground/host_abi.h"
#include "image/image_buffer.h"

namespace qf {

// How the host's samples are held: 8-bit (image modes 1 and 3 below depth 9), float (modes 16 and 17 or
// depth 32), 16-bit otherwise (0..32768).
enum HostSampleFormat : int32_t { kHostSamples8 = 0, kHostSamples16 = 1, kHostSamplesFloat = 2 };
HostSampleFormat HostSampleFormatOf(const HostFilterRecord* host);

// The pixel kind of the host's data, which an import buffer must have: 3 (RGBA8) for 8-bit data, 4 (RGBA16)
// for modes 10 and 11 at depth 16, 9 (RGBA float) for float data.
int32_t HostPixelFormat(const HostFilterRecord* host);

// Copies the host's current input into level 0 of buffer, whose pixel (0, 0) stands for the top-left pixel of
// rect (image coordinates), and fills the rest of level 0 by edge repetition. Each imported pixel holds red,
// green, blue, alpha in memory order. Only what the host delivered is read (its input rectangle clipped to
// rect, within its row bytes). False, with nothing written, when the buffer has no pixels, its kind does not
// match HostPixelFormat, or the host delivered nothing usable inside rect.
bool ImportHostRect(const HostFilterRecord* host, ImageBuffer* buffer, const Rect16* rect);
// The same without the edge repetition: only the delivered pixels are written, the rest of level 0 is left as it
// was, for a reader of those pixels alone.
bool ImportHostPixels(const HostFilterRecord* host, ImageBuffer* buffer, const Rect16* rect);

// Copies one row of the host's input into level 0 at (x0, y0 + row): host row `row` with useRowOffset, else
// the first host row. Pixels that would fall outside level 0 are not written.
void ImportHostRow(ImageBuffer* buffer, int32_t row, uint8_t useRowOffset, const HostFilterRecord* host, int32_t x0,
                   int32_t y0);

// The host's input buffer (the current input rectangle) into tile n of a tiled image whose kind matches the
// host's data (3: packed first channel << 24 | second << 16 | third << 8 | fourth; 4: four 16-bit channels;
// 9: four floats); other kinds are left alone.
void CopyHostTileToImage(ImageBuffer* image, const HostFilterRecord* host, int32_t tile);
// Rows first .. first + count - 1 of that copy alone: the host's rows of the same numbers into those rows of the
// tile, so that several workers can share a tile.
void CopyHostTileRowsToImage(ImageBuffer* image, const HostFilterRecord* host, int32_t tile, int32_t first,
                             int32_t count);
// The first row of the host's input buffer into row y of level 0, in the same forms.
void CopyHostRowToImage(ImageBuffer* image, int32_t y, const HostFilterRecord* host);

// Where the samples of a host pixel of every plane lie in an image loaded from it in the forms above: the colour
// (three samples, or one grey sample replicated) in channels 0 .. 2, the editable transparency plane in channel 3.
struct HostPixelLayout {
    int32_t planes;
    bool colour;
    int32_t alphaIndex;  // -1: none
};
HostPixelLayout HostPixelLayoutOf(const HostFilterRecord* host);
// True when an image of the host's kind, loaded from the host's input of every plane in the forms above, holds
// every sample of the host's pixels: they have no planes beyond the colour and the editable transparency plane.
bool HoldsHostPixels(const ImageBuffer* image, const HostFilterRecord* host);
// Columns 0 .. columns - 1 of row y of level 0 of an image that holds the host's pixels, back in the host's layout
// (every plane, at the depth of the image's kind): the values loaded, bit for bit. Nothing for a row outside
// level 0.
void ReadHostRowFromImage(const ImageBuffer* image, int32_t y, int32_t columns, const HostPixelLayout& layout,
                          uint8_t* out);

}  // namespace qf
