/*
 * Fills a caller-owned NoiseTables and evaluates value noise, classic gradient noise with
 * turbulence, and improved gradient noise from it. InitValueNoiseTable loads the hash table.
 * InitGradients builds the gradients and the lattice permutation from that hash table and then
 * calls InitPermutation, so the hash table must be filled first. The permutations and gradients
 * are stored twice over, so a permuted value plus a cell index can be read without masking. Only
 * the improved noise reads improvedPermutation.
 */
#include "blend/noise.h"

#include <cmath>

#include "blend/complex.h"

namespace qf {

// InitPermutation reads this list at (rotation + i) AND 255, so each rotation selects a cyclic
// shift of it.
const int32_t kImprovedNoiseReference[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180,
};

namespace {

// A gradient component from the hash table: never 0.
inline float GradientComponent(const NoiseTables& t, int32_t k) {
    // For a hash h in 0..255, h*257 AND 511 is h + 256 when h is odd and h when h is even. That
    // gives h/256 or (h - 256)/256, and never 0. Example: h = 3 gives 259 - 256 = 3, so 3/256; h =
    // 4 gives -252/256.
    return float(((t.hashTable[k & 2047] * 257) & 511) - 256) / 256.0f;
}

inline float SCurve(float t) { return (3.0f - 2.0f * t) * t * t; }
inline float Lerp(float t, float a, float b) { return a + t * (b - a); }
// Quintic ease used only by the improved noise; SCurve serves the classic lattice noise.
inline float Fade(float t) { return ((6.0f * t - 15.0f) * t + 10.0f) * t * t * t; }

struct LatticeAxis {
    int32_t b0, b1;
    float r0, r1;
};

inline LatticeAxis SetUp(float t) {
    // Adding 4096 keeps inputs above -4096 positive, so truncation acts as floor. Example: t =
    // -0.25 gives 4095.75, so b0 = 255, b1 = 0 after wrapping, r0 = 0.75 and r1 = -0.25.
    float shifted = t + 4096.0f;
    LatticeAxis a;
    a.b0 = int32_t(shifted) & 255;
    a.b1 = (a.b0 + 1) & 255;
    a.r0 = shifted - std::floor(shifted);
    a.r1 = a.r0 - 1.0f;
    return a;
}

inline float At3(const float* q, float rx, float ry, float rz) { return rx * q[0] + ry * q[1] + rz * q[2]; }

// Permutes x and then y to pick a valueTable entry for each cell corner, then blends the four
// bilinearly, by the raw fraction or by SCurve when smooth is set.
float ValueNoiseCorners(const NoiseTables* tables, float x, float y, bool smooth) {
    const NoiseTables& t = *tables;
    LatticeAxis ax = SetUp(x);
    LatticeAxis ay = SetUp(y);
    int32_t i = t.latticePermutation[ax.b0];
    int32_t j = t.latticePermutation[ax.b1];
    float v00 = t.valueTable[t.latticePermutation[i + ay.b0] & 255];
    float v10 = t.valueTable[t.latticePermutation[j + ay.b0] & 255];
    float v01 = t.valueTable[t.latticePermutation[i + ay.b1] & 255];
    float v11 = t.valueTable[t.latticePermutation[j + ay.b1] & 255];
    float sx = smooth ? SCurve(ax.r0) : ax.r0;
    float sy = smooth ? SCurve(ay.r0) : ay.r0;
    return Lerp(sy, Lerp(sx, v00, v10), Lerp(sx, v01, v11));
}

}  // namespace

void InitValueNoiseTable(NoiseTables* tables, int32_t seed) {
    NoiseTables& t = *tables;
    for (int32_t i = 0; i < 2048; ++i) t.hashTable[i] = kValueNoiseList[i] & 255;
    for (int32_t i = 0; i < 2048; ++i) {
        int32_t j = kValueNoiseList[(seed + i) & 2047];
        int32_t kept = t.hashTable[i];
        t.hashTable[i] = t.hashTable[j];
        t.hashTable[j] = kept;
        t.hashTable[i] = kValueNoiseList[i] & 255;
        t.companionTable[i] = kValueNoiseList[i];
    }
}

// Reads only the hash table, so InitValueNoiseTable must run first.
void InitGradients(NoiseTables* tables, int32_t rotation) {
    NoiseTables& t = *tables;
    for (int32_t i = 0; i < 256; ++i) {
        t.latticePermutation[i] = i;
        // Lattice point i takes six hash entries two apart, starting at 39 + 12i: one for g1, two
        // for g2 and three for g3. The last of them, at i = 255, is 3109.
        t.g1[i] = GradientComponent(t, 39 + 12 * i);
        t.g2[i][0] = GradientComponent(t, 41 + 12 * i);
        t.g2[i][1] = GradientComponent(t, 43 + 12 * i);
        NormalizeVector2F(t.g2[i]);
        t.g3[i][0] = GradientComponent(t, 45 + 12 * i);
        t.g3[i][1] = GradientComponent(t, 47 + 12 * i);
        t.g3[i][2] = GradientComponent(t, 49 + 12 * i);
        NormalizeVector3FNoCheck(t.g3[i]);
    }
    // 3111 = 39 + 12*256, so the shuffle continues the same stride-two walk through the hash table
    // past the gradient reads.
    int32_t counter = 3111;
    // Only swaps entries, so the array stays a permutation of 0..255.
    for (int32_t i = 255; i >= 1; --i, counter += 2) {
        int32_t j = t.hashTable[counter & 2047] & 255;
        int32_t kept = t.latticePermutation[i];
        t.latticePermutation[i] = t.latticePermutation[j];
        t.latticePermutation[j] = kept;
    }
    // Indices reach 255 + 255 = 510, so the first 258 entries are repeated at 256..513. Entries
    // 512 and 513 copy the just-written 256 and 257, which are entries 0 and 1.
    for (int32_t k = 0; k < 258; ++k) {
        t.latticePermutation[256 + k] = t.latticePermutation[k];
        t.g1[256 + k] = t.g1[k];
        t.g2[256 + k][0] = t.g2[k][0];
        t.g2[256 + k][1] = t.g2[k][1];
        t.g3[256 + k][0] = t.g3[k][0];
        t.g3[256 + k][1] = t.g3[k][1];
        t.g3[256 + k][2] = t.g3[k][2];
    }
    InitPermutation(tables, rotation);
}

void InitPermutation(NoiseTables* tables, int32_t rotation) {
    NoiseTables& t = *tables;
    for (int32_t i = 0; i < 256; ++i) {
        t.improvedPermutation[i] = kImprovedNoiseReference[(rotation + i) & 255];
        t.improvedPermutation[i + 256] = t.improvedPermutation[i];
    }
}

// Hashes the corners of 128-pixel cells and blends them by fx and fy (0..127) in integers; the
// cell index is masked by width/128 - 1. Example: x = 3000 mirrors to 1096, so cx = 8 and fx = 72.
int32_t ValueNoiseTile(int32_t x, int32_t y, int32_t width, int32_t height, const NoiseTables* tables) {
    const NoiseTables& t = *tables;
    int32_t xm = x & 4095;
    if (xm >= 2048) xm = 4096 - xm;
    int32_t ym = y & 4095;
    if (ym > 2048) ym = 4096 - ym;
    int32_t cx = xm / 128, fx = xm & 127;
    int32_t cy = ym / 128, fy = ym & 127;
    int32_t wm = width / 128 - 1;
    int32_t hm = height / 128 - 1;
    int32_t x0 = (cx & wm) * 29, x1 = ((cx + 1) & wm) * 29;
    int32_t y0 = (cy & hm) * 37, y1 = ((cy + 1) & hm) * 37;
    int32_t a = (t.hashTable[(x1 + y1) & 2047] * fx + t.hashTable[(x0 + y1) & 2047] * (127 - fx)) >> 3;
    int32_t b = (t.hashTable[(x1 + y0) & 2047] * fx + t.hashTable[(x0 + y0) & 2047] * (127 - fx)) >> 3;
    // a is at most 255*127 >> 3 = 4048, and 4048*127 >> 5 = 16065, which gives the top value of
    // -191.
    return ((a * fy + b * (127 - fy)) >> 5) - 16256;
}

// One hash value per integer lattice point, scaled by 1/256, with no interpolation between points.
float LatticeValue2D(const NoiseTables* tables, float x, float y) {
    const NoiseTables& t = *tables;
    int32_t ix = int32_t(x + 4096.0f);
    int32_t iy = int32_t(y + 4096.0f);
    int32_t inner = t.latticePermutation[ix & 255] + (iy & 255);
    return float(t.hashTable[t.latticePermutation[inner] & 2047]) * 0.00390625f;
}

float ValueNoise2D(const NoiseTables* tables, float x, float y) { return ValueNoiseCorners(tables, x, y, false); }

float SmoothValueNoise2D(const NoiseTables* tables, float x, float y) { return ValueNoiseCorners(tables, x, y, true); }

// SetUp(0) gives b0 = 0 and r0 = 0, so sx = 0 and u = 0 times a gradient. Lerp at weight 0 then
// returns u, which is 0.
float Noise1AtZero(const NoiseTables* tables) {
    const NoiseTables& t = *tables;
    LatticeAxis a = SetUp(0.0f);
    float sx = SCurve(a.r0);
    float u = a.r0 * t.g1[t.latticePermutation[a.b0]];
    float v = a.r1 * t.g1[t.latticePermutation[a.b1]];
    return Lerp(sx, u, v);
}

// Each of the eight cube corners gives the dot product of its g3 gradient with the offset from
// that corner. These are blended along x, then along y (c for the near z layer, d for the far
// one), then along z, all with SCurve weights.
float PerlinNoise3(const NoiseTables* tables, const float* vec) {
    const NoiseTables& t = *tables;
    LatticeAxis ax = SetUp(vec[0]);
    LatticeAxis ay = SetUp(vec[1]);
    LatticeAxis az = SetUp(vec[2]);
    int32_t i = t.latticePermutation[ax.b0];
    int32_t j = t.latticePermutation[ax.b1];
    int32_t b00 = t.latticePermutation[i + ay.b0];
    int32_t b10 = t.latticePermutation[j + ay.b0];
    int32_t b01 = t.latticePermutation[i + ay.b1];
    int32_t b11 = t.latticePermutation[j + ay.b1];
    float sx = SCurve(ax.r0);
    float sy = SCurve(ay.r0);
    float sz = SCurve(az.r0);

    float u = At3(t.g3[b00 + az.b0], ax.r0, ay.r0, az.r0);
    float v = At3(t.g3[b10 + az.b0], ax.r1, ay.r0, az.r0);
    float a = Lerp(sx, u, v);
    u = At3(t.g3[b01 + az.b0], ax.r0, ay.r1, az.r0);
    v = At3(t.g3[b11 + az.b0], ax.r1, ay.r1, az.r0);
    float b = Lerp(sx, u, v);
    float c = Lerp(sy, a, b);

    u = At3(t.g3[b00 + az.b1], ax.r0, ay.r0, az.r1);
    v = At3(t.g3[b10 + az.b1], ax.r1, ay.r0, az.r1);
    a = Lerp(sx, u, v);
    u = At3(t.g3[b01 + az.b1], ax.r0, ay.r1, az.r1);
    v = At3(t.g3[b11 + az.b1], ax.r1, ay.r1, az.r1);
    b = Lerp(sx, u, v);
    float d = Lerp(sy, a, b);
    return Lerp(sz, c, d);
}

// Each octave halves the frequency while it is at least 1 and is weighted by 1/f. Example: a
// frequency of 8 sums the octaves 8, 4, 2 and 1; below 1 the sum is 0.
float Turbulence(const NoiseTables* tables, const float* v, float frequency) {
    float t = 0.0f;
    float f = frequency;
    while (f >= 1.0f) {
        const float p[3] = {v[0] * f, v[1] * f, v[2] * f};
        t += AbsF(PerlinNoise3(tables, p)) / f;
        f = float(double(f) * 0.5);
    }
    return t;
}

// The low four bits pick one of twelve edge gradients, with 12..15 repeating four of them.
// Example: hash 13 takes u = x and v = y, and bit 0 negates u, giving -x + y.
float ImprovedGrad3(int32_t hash, float x, float y, float z) {
    int32_t h = hash & 15;
    float u = (h < 8 || h == 12 || h == 13) ? x : y;
    float v = (h < 4 || h == 12 || h == 13) ? y : z;
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

float ImprovedGrad2(int32_t hash, float x, float y) { return ImprovedGrad3(hash, x, y, 0.0f); }

float ImprovedNoise3(const NoiseTables* tables, float x, float y, float z) {
    const int32_t* p = tables->improvedPermutation;
    // Taking the floor before masking handles negative input: -0.25 gives X = 255 and a fraction
    // of 0.75.
    float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    int32_t X = int32_t(fx) & 255, Y = int32_t(fy) & 255, Z = int32_t(fz) & 255;
    x -= fx;
    y -= fy;
    z -= fz;
    float u = Fade(x), v = Fade(y), w = Fade(z);
    // Corners are hashed through the doubled permutation. AA + 1 and the like read the far z
    // layer, and the largest index, 511, still fits the doubled table.
    int32_t A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z;
    int32_t B = p[X + 1] + Y, BA = p[B] + Z, BB = p[B + 1] + Z;
    float near = Lerp(v, Lerp(u, ImprovedGrad3(p[AA], x, y, z), ImprovedGrad3(p[BA], x - 1, y, z)),
                      Lerp(u, ImprovedGrad3(p[AB], x, y - 1, z), ImprovedGrad3(p[BB], x - 1, y - 1, z)));
    float far = Lerp(v, Lerp(u, ImprovedGrad3(p[AA + 1], x, y, z - 1), ImprovedGrad3(p[BA + 1], x - 1, y, z - 1)),
                     Lerp(u, ImprovedGrad3(p[AB + 1], x, y - 1, z - 1), ImprovedGrad3(p[BB + 1], x - 1, y - 1, z - 1)));
    return Lerp(w, near, far);
}

float ImprovedNoise2(const NoiseTables* tables, float x, float y) {
    const int32_t* p = tables->improvedPermutation;
    float fx = std::floor(x), fy = std::floor(y);
    int32_t X = int32_t(fx) & 255, Y = int32_t(fy) & 255;
    x -= fx;
    y -= fy;
    float u = Fade(x), v = Fade(y);
    int32_t A = p[X] + Y, AA = p[A], AB = p[A + 1];
    int32_t B = p[X + 1] + Y, BA = p[B], BB = p[B + 1];
    return Lerp(v, Lerp(u, ImprovedGrad2(p[AA], x, y), ImprovedGrad2(p[BA], x - 1, y)),
                Lerp(u, ImprovedGrad2(p[AB], x, y - 1), ImprovedGrad2(p[BB], x - 1, y - 1)));
}

float AbsF(float x) { return float(std::fabs(double(x))); }

float Sum3F(float a, float b, float c) { return a + b + c; }

}  // namespace qf
