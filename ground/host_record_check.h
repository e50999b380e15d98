// Whether the host's record describes an image the framework can read and write within the host's buffers.
// Start asks once, for every plug-in, before any render; every render asks again of each delivery before it
// reads or stores a byte of it, since a host rewrites the record at every advance-state.
#pragma once

#include "ground/host_abi.h"
#include "util/result_codes.h"

namespace qf {

// The image formats the framework renders: the image mode, the depth it implies (a host older than the depth
// field leaves it 0, and the mode decides) and the colour planes of a pixel.
struct HostImageFormat {
    int16_t imageMode;
    int32_t depth;
    int32_t colourPlanes;
};
// The format of the record's image mode; null for a mode the framework does not render.
const HostImageFormat* FindHostImageFormat(int16_t imageMode);

// The filter rectangle lies inside the image (it may be empty, never inverted). Every request the framework
// makes lies inside the filter rectangle, so all of them, and the selection mask's, then lie inside the image.
bool FilterRectInImage(const HostFilterRecord* host);

// kResultOk when the image mode is one the framework renders, the depth, the plane count and, for the
// editable-transparency cases, the transparency plane agree with it, and the filter rectangle (possibly
// empty, never inverted) lies inside the image; else kResultCannotRun.
ResultCode CheckHostRecord(const HostFilterRecord* host);

// CheckHostRecord, and for each rectangle the host delivered (input, output, mask): the data are there, the
// pixels hold every plane of the image (the framework asks for nothing less) at the record's sample size, and
// a row holds the rectangle's width of them. kResultCannotRun when the host delivered anything else.
ResultCode CheckHostDelivery(const HostFilterRecord* host);

}  // namespace qf
