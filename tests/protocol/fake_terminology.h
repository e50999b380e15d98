// A small scripting terminology in the Windows aete layout, for the host's tests and its fuzz target.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace qf::host {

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

}  // namespace qf::host
