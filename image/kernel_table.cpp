// The two builders of the FilterKernelTable: a box-averaged two-lobe Lanczos kernel and a Gaussian.
#include "image/kernel_table.h"

#include <cmath>

#include "util/pi.h"

namespace qf {

namespace {

double Lanczos2(double t) {
    if (t == 0.0) return 1.0;
    if (!(t > -2.0 && t < 2.0)) return 0.0;
    double a = kPi * t;
    double b = kPi * t / 2.0;
    return (std::sin(a) / a) * (std::sin(b) / b);
}

void StoreFloat(FilterKernelTable* table, int32_t encoding, int32_t tap, int32_t phase, float value) {
    std::memcpy(&table->entries[KernelEntryIndex(encoding, tap, phase)], &value, sizeof value);
}

// Normalises five tap sums and writes them in all four encodings; tap 4 takes the remainder so that each
// phase sums exactly to 1, 2048 and 32768.
void StorePhase(FilterKernelTable* table, int32_t phase, const float sums[5]) {
    float n = 1.0f / ((((sums[0] + sums[1]) + sums[2]) + sums[3]) + sums[4]);
    float f[5];
    for (int k = 0; k < 4; ++k) f[k] = sums[k] * n;
    f[4] = 1.0f - (((f[0] + f[1]) + f[2]) + f[3]);
    int32_t sum2048 = 0;
    int32_t sum32768 = 0;
    for (int k = 0; k < 4; ++k) {
        int32_t w1 = int32_t(f[k] * 2048.0f);
        int32_t w2 = int32_t(f[k] * 32768.0f);
        table->entries[KernelEntryIndex(1, k, phase)] = w1;
        table->entries[KernelEntryIndex(2, k, phase)] = w2;
        sum2048 += w1;
        sum32768 += w2;
    }
    table->entries[KernelEntryIndex(1, 4, phase)] = 2048 - sum2048;
    table->entries[KernelEntryIndex(2, 4, phase)] = 32768 - sum32768;
    for (int k = 0; k < 5; ++k) {
        StoreFloat(table, 0, k, phase, f[k]);
        StoreFloat(table, 3, k, phase, f[k]);
    }
}

}  // namespace

void BuildSincKernel(FilterKernelTable* table) {
    if (table == nullptr) return;
    for (int32_t p = 0; p < kKernelPhases; ++p) {
        float t0 = float(p) * 0.0078125f - 2.0f;
        float sums[5] = {};
        // Twenty sub-positions over a span of 20/21 of a pixel.
        for (int32_t s = 0; s < 20; ++s) {
            double x = double(t0) - double(s) / 21.0;
            for (int32_t k = 0; k < 5; ++k) sums[k] = float(double(sums[k]) + Lanczos2(x + k));
        }
        StorePhase(table, p, sums);
    }
}

void BuildGaussKernel(FilterKernelTable* table) {
    if (table == nullptr) return;
    const float floor16 = 1.0f / 65536.0f;
    for (int32_t p = 0; p < kKernelPhases; ++p) {
        float t0 = float(double(p) * 0.0078125 - 2.0) - 0.5f;
        float sums[5];
        for (int32_t k = 0; k < 5; ++k) {
            float t = t0 + float(k);
            t = t < -2.0f ? -2.0f : (t > 2.0f ? 2.0f : t);
            // Lowered by 2^-16 so that the weight reaches 0 at the clamp.
            sums[k] = std::pow(2.0f, -4.0f * t * t) - floor16;
        }
        StorePhase(table, p, sums);
    }
}

void InitFilterKernelTable(FilterKernelTable* table) { BuildSincKernel(table); }

void SelectFilterKernel(FilterKernelTable* table, int32_t which) {
    if (which == 0) BuildSincKernel(table);
    if (which == 1) BuildGaussKernel(table);
}

}  // namespace qf
