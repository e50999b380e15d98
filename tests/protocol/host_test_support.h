// What the host's own tests share: documents whose samples all differ, a small terminology, scratch
// paths and the command line called in process.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/cli_support.h"
#include "host/host.h"

namespace qf::host {

// A gradient whose samples all differ: 8-bit v = 10 y + x + 3 p (wrapped), scaled to the depth.
inline Document Gradient(int32_t w, int32_t h, int32_t colorPlanes, int32_t depth, bool alpha = false) {
    Document doc = MakeDocument(w, h, colorPlanes, depth, alpha);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            for (int32_t p = 0; p < DocumentPlanes(doc); ++p) {
                const int32_t v = (10 * y + x + 3 * p) % 256;
                SetSample(doc, x, y, p, depth == 8 ? v : depth == 16 ? v * 128 : v / 255.0);
            }
        }
    }
    return doc;
}

// One event with an integer 'Int1', a boolean-as-integer 'Boo1' and an enumerated 'Enm1' (codes EV01, EV07).
inline std::vector<uint8_t> BuildAete() {
    std::vector<uint8_t> b;
    auto word = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    auto code = [&](const char* c) { for (int i = 3; i >= 0; --i) b.push_back(uint8_t(c[i])); };
    auto pstr = [&](const char* s) { b.push_back(uint8_t(std::strlen(s))); b.insert(b.end(), s, s + std::strlen(s)); };
    word(1); b.push_back(1); b.push_back(0); word(0); word(0); word(1);
    pstr("Quillfen"); pstr("Fake"); code("ZKMZ"); word(1); word(1);
    word(1);
    pstr("Fake"); pstr("fake filter"); code("ZKMZ"); code("ZKMZ");
    code("null"); pstr(""); word(0);
    code("#ImR"); pstr(""); word(0xB000);
    word(3);
    pstr("amount"); code("Int1"); code("long"); pstr(""); word(0x8000);
    pstr("flag"); code("Boo1"); code("long"); pstr(""); word(0x8000);
    pstr("glue"); code("Enm1"); code("Ety1"); pstr(""); word(0xA000);
    word(0); word(0);
    word(1);
    code("Ety1"); word(2);
    pstr("one"); code("EV01"); pstr("");
    pstr("seven"); code("EV07"); pstr("");
    return b;
}

inline std::string TempPath(const char* name) {
    return std::string(::testing::TempDir()) + name;
}

inline int RunQfhost(std::vector<std::string> args) {
    args.insert(args.begin(), "qfhost");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return QfhostMain(int(argv.size()), argv.data());
}

}  // namespace qf::host
