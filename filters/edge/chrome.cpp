// The chrome style: each pixel's gradient direction looked up in a 361-entry profile shaped by one of six
// chrome styles, sharpened by the gain and turned by the angle.
#include <algorithm>
#include <cmath>

#include "filters/edge/edge_kernel_frame.h"
#include "util/pi.h"

namespace qf {

namespace {

double ChromeStyleValue(int32_t style, double theta, int32_t gain, double g) {
    switch (style) {
        case 0:  // Phong
            return std::pow(std::cos(theta / 2), double(gain));
        case 1:  // sine
            return (std::sin((kPi / (2 / g) + theta) * g) + 1) * 0.5;
        case 2: {  // puddles
            double u = std::fabs(g * theta / kPi);
            u = std::fabs(1 - std::fabs(1 - u));
            u = std::fabs(1 - std::fabs(1 - u));
            const double v = 1 - u;
            return v < 0 ? 0 : v;
        }
        case 3: {  // bumps
            const double a = std::fabs(theta / kPi);
            return std::fabs(g * (a * a * a) - (g + 1) * (a * a) + 1);
        }
        case 4: {  // spike
            const double x = g * theta;
            const double tanh = (std::exp(x) - std::exp(-x)) / (std::exp(-x) + std::exp(x));
            return 1 - std::fabs(tanh);
        }
        default:  // raw
            return (theta / kPi + 1) * 0.5 * (double(gain) / 100);
    }
}

}  // namespace

void BuildChromeProfile(int32_t styleIndex, int32_t rotation, int32_t gain, uint8_t profile[kChromeProfileSize]) {
    // Values from a descriptor or a settings file can lie outside; the profile index must not.
    const int32_t style = std::clamp(styleIndex, 0, 5);
    const int32_t turn = std::clamp(rotation, 0, 359);
    const double g = double(gain) / 10;
    for (int32_t i = 0; i <= 360; ++i) {
        const double theta = (double(i) / 180 - 1) * kPi;
        const double v = ChromeStyleValue(style, theta, gain, g);
        const double scaled = std::trunc(v * 255);
        // Values of 256/255 and above wrap to their low byte, as the stored profile always has.
        const int64_t whole = std::isfinite(scaled) && std::fabs(scaled) < 9.0e18 ? int64_t(scaled) : 0;
        profile[(turn + i) % 361] = uint8_t(whole & 0xFF);
    }
}

void ChromeIndices(const EdgeSpanSteps& steps, const double* X, const double* Y, int32_t count, int32_t s,
                   int32_t* index) {
    for (int32_t i = steps.chrome(X, Y, 0, count, false, s, index); i < count; ++i)
        index[i] = ChromeIndex(std::atan2(Y[i], X[i]), s);
}

void RenderChromeEdges(const EdgeTilePlan& plan) {
    const uint8_t* profile = plan.chromeProfile;
    const bool removeNoise = plan.removeNoise;
    const double* dx = plan.dx;
    const double* dy = plan.dy;
    const int64_t row = plan.planeRow;
    const int32_t s = plan.depthFactor;
    const uint8_t eightBit = plan.eightBit ? 1 : 0;
    if (dx && dy) {
        const EdgeSpanSteps& steps = SpanStepsOf(plan);
        edge_frame::RunSpanFrame(plan, [&](int32_t, int32_t, int64_t p0, const uint8_t*, int32_t, int32_t count,
                                           int32_t* v) {
            int32_t index[edge_frame::kSpan];
            int32_t i = steps.chrome(dx + p0, dy + p0, row, count, removeNoise, s, index);
            for (; i < count; ++i) index[i] = ChromeIndex(ChromeAngle(dx, dy, p0 + i, row, double(s), removeNoise), s);
            for (i = 0; i < count; ++i) v[i] = SampleAngleProfile(profile, index[i], s, eightBit);
        });
        return;
    }
    edge_frame::RunKernelFrame(plan, [=](int32_t, int32_t, int64_t p, const uint8_t*) {
        const double angle = ChromeAngle(dx, dy, p, row, double(s), removeNoise);
        return SampleAngleProfile(profile, ChromeIndex(angle, s), s, eightBit);
    });
}

}  // namespace qf
