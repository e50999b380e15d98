// The edge tile pipeline: render settings into working values, the derivative planes, the ramp and the
// dispatch to the style kernel.
#include "filters/edge/edge_tile.h"

#include <algorithm>

#include "blend/glue.h"
#include "blend/ramps.h"
#include "filters/edge/edge_kernels.h"
#include "filters/edge/edge_parameters.h"
#include "filters/edge/gaussian.h"
#include "image/image_buffer.h"
#include "shell/host_buffers.h"
#include "shell/rects.h"

namespace qf {

namespace {

enum StyleIndex : int32_t {
    kBlurry = 0, kThinHard = 1, kThinSoft = 2, kChrome = 3, kScribble = 4, kHalo = 5, kFirstPattern = 6,
    kLastPattern = 12,
};

// A flag byte of the render copy.
uint8_t SettingsByte(FilterGlobals* g, int32_t byteIndex) {
    return reinterpret_cast<const uint8_t*>(Parameters(g)->words)[byteIndex];
}

// The tile's working values and host-derived constants; dx and dy as the extent hands them on.
void MakeTilePlan(FilterGlobals* g, ImageBuffer* tile, const ColorRamp* ramp, const double* dx, const double* dy,
                  EdgeTilePlan* plan) {
    HostFilterRecord* h = g->host;
    PlanGlue(g, &plan->glue);
    plan->globals = g;
    plan->host = h;
    plan->eightBit = plan->glue.depth == kGlueDepth8;
    plan->floatData = plan->glue.depth == kGlueDepthFloat;
    plan->maximum = plan->eightBit ? 255 : 32768;
    plan->depthFactor = plan->eightBit ? 1 : 128;
    plan->colourSource = h->planes >= 3;
    plan->flip = Word(g, kWordFlip) != 0;
    plan->ramp = ramp;
    plan->dx = dx;
    plan->dy = dy;
    const int32_t side = tile->rowLength[0];
    plan->planeRow = int64_t(side) - 80;
    plan->tilePixels = static_cast<const uint8_t*>(tile->levelPixels[0]);
    plan->tilePixelBytes = tile->bytesPerPixel;
    plan->tileRowBytes = int64_t(side) * tile->bytesPerPixel;
    // The output rectangle never reaches past the tile's own area, whatever the host was asked.
    plan->rows = std::min(RectHeight(h->outRect), side - 82);
    plan->columns = std::min(RectWidth(h->outRect), side - 82);
    const int32_t sampleBytes = plan->eightBit ? 1 : (plan->floatData ? 4 : 2);
    plan->output = plan->glue.target == kTargetCapture ? nullptr : static_cast<uint8_t*>(h->outData);
    plan->outputRowBytes = h->outRowBytes;
    plan->outputColumnBytes =
        h->outColumnBytes > 0 ? h->outColumnBytes : int64_t(plan->glue.outputStride) * sampleBytes;
    plan->tileLeft = g->tileLeft;
    plan->tileTop = g->tileTop;
    plan->gain = EdgeGain(Word(g, kWordRenderTweaker));
    plan->samplingFactor = std::max(1, Word(g, kWordSamplingFactor));
    plan->smoothing = std::max(1, Word(g, kWordRenderSmoothing));
    plan->canvas = &g->workingCanvas;
}

void BuildTileRamp(FilterGlobals* g, ColorRamp* ramp) {
    if (SettingsByte(g, kByteRenderColorize)) BuildColorRamp(g->host, ramp);
    else BuildGrayRamp(ramp);
}

}  // namespace

bool IsCanvasStyleIndex(int32_t styleIndex) { return styleIndex == kThinSoft || styleIndex == kScribble; }

void RenderEdgeTile(FilterGlobals* g, ImageBuffer* tile) {
    HostFilterRecord* h = g->host;
    const int32_t side = tile->rowLength[0];
    if (tile->levelPixels[0] == nullptr || side < 83 || tile->levelHeight[0] != side) return;

    const double sigma = EdgeSigma(Word(g, kWordRenderSmoothing));
    const int32_t rotation = EdgeRotation(std::clamp(Word(g, kWordRenderAngle), 0, 359));
    const int16_t styleIndex = int16_t(Word(g, kWordRenderStyle));
    int32_t source = Word(g, kWordRenderSource);
    uint16_t channel = kLuminanceChannel;
    if (source >= 1 && source <= 3) channel = uint16_t(source - 1);
    else if (h->imageMode == kModeGrayScale) channel = 0;

    // Plane sizes in 64 bits: a square too large for the host's 32-bit buffers is refused, never wrapped.
    const int64_t smoothingBytes = (int64_t(side) - 40) * (int64_t(side) - 40) * 8;
    const int64_t derivativeBytes = (int64_t(side) - 80) * (int64_t(side) - 80) * 8;
    if (smoothingBytes > INT32_MAX) {
        Result(g) = kResultOutOfMemory;
        return;
    }
    ResultCode error = AllocBufferPair(g, uint32_t(smoothingBytes), &g->smoothingPair);
    if (error == 0) error = AllocBufferPair(g, uint32_t(derivativeBytes), &g->derivativePair);
    if (error != 0) {
        Result(g) = error;
        return;
    }

    BufferProcs* procs = h->bufferProcs;
    DerivativePlanes planes;
    planes.dx = static_cast<double*>(BufferLock(procs, g->derivativePair.bufferA, true));
    planes.dy = static_cast<double*>(BufferLock(procs, g->derivativePair.bufferB, true));
    GaussianTables tables;
    BuildGaussianTables(sigma, &tables);
    planes.verticalSmoothing = static_cast<double*>(BufferLock(procs, g->smoothingPair.bufferA, true));
    planes.horizontalSmoothing = static_cast<double*>(BufferLock(procs, g->smoothingPair.bufferB, true));

    if (planes.dx && planes.dy && planes.verticalSmoothing && planes.horizontalSmoothing) {
        ComputeDerivatives(channel, tables, planes, tile);
        bool wantX = SettingsByte(g, kByteRenderWantX) != 0;
        bool wantY = SettingsByte(g, kByteRenderWantY) != 0;
        if (!wantX && !wantY) wantX = wantY = true;  // every kernel needs a plane

        ColorRamp ramp;
        BuildTileRamp(g, &ramp);
        EdgeTilePlan plan;
        MakeTilePlan(g, tile, &ramp, wantX ? planes.dx : nullptr, wantY ? planes.dy : nullptr, &plan);

        if (styleIndex == kBlurry) RenderBlurryEdges(plan);
        else if (styleIndex == kThinHard) RenderThinHardEdges(plan);
        else if (styleIndex == kThinSoft) DrawThinSoftEdges(plan);
        else if (styleIndex == kChrome) {
            uint8_t profile[kChromeProfileSize];
            BuildChromeProfile(Word(g, kWordRenderChrome), rotation, plan.gain, profile);
            RenderChromeEdges(plan, profile, SettingsByte(g, kByteRenderRemoveNoise) != 0);
        } else if (styleIndex == kScribble) DrawScribbleEdges(plan, rotation);
        else if (styleIndex == kHalo) RenderHaloEdges(plan);
        else if (styleIndex >= kFirstPattern && styleIndex <= kLastPattern)
            RenderPatternEdges(plan, styleIndex - kFirstPattern);
    } else {
        // A host that cannot lock its own buffer has no memory for this tile.
        Result(g) = kResultOutOfMemory;
    }

    if (planes.dx) BufferUnlock(procs, g->derivativePair.bufferA);
    if (planes.dy) BufferUnlock(procs, g->derivativePair.bufferB);
    if (planes.verticalSmoothing) BufferUnlock(procs, g->smoothingPair.bufferA);
    if (planes.horizontalSmoothing) BufferUnlock(procs, g->smoothingPair.bufferB);
}

void RenderCanvasTile(FilterGlobals* g, ImageBuffer* tile) {
    const int32_t side = tile->rowLength[0];
    if (tile->levelPixels[0] == nullptr || side < 83 || tile->levelHeight[0] != side) return;
    ColorRamp ramp;
    BuildTileRamp(g, &ramp);
    EdgeTilePlan plan;
    MakeTilePlan(g, tile, &ramp, nullptr, nullptr, &plan);
    CompositeCanvasTile(plan);
}

bool AllocateWorkImages(int32_t width, int32_t height, FilterGlobals* g) {
    return CreateImageBuffer(&g->workingCanvas, width, height, kPixelGrey8, 0, false);
}

}  // namespace qf
