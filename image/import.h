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

// Copies one row of the host's input into level 0 at (x0, y0 + row): host row `row` with useRowOffset, else
// the first host row. Pixels that would fall outside level 0 are not written.
void ImportHostRow(ImageBuffer* buffer, int32_t row, uint8_t useRowOffset, const HostFilterRecord* host, int32_t x0,
                   int32_t y0);

// The host's input buffer (the current input rectangle) into tile n of a tiled image whose kind matches the
// host's data (3: packed first channel << 24 | second << 16 | third << 8 | fourth; 4: four 16-bit channels;
// 9: four floats); other kinds are left alone.
void CopyHostTileToImage(ImageBuffer* image, const HostFilterRecord* host, int32_t tile);
// The first row of the host's input buffer into row y of level 0, in the same forms.
void CopyHostRowToImage(ImageBuffer* image, int32_t y, const HostFilterRecord* host);

}  // namespace qf
