// The alert texts and their expansion; the windows are in alerts_win32.cpp.
#include "dialog/alerts.h"

#include <cstring>

#include "util/strings.h"

namespace qf {

namespace {
AlertStrings gAlertStrings = {};
}  // namespace

void SetAlertStrings(const char* t0, const char* t1, const char* t2, const char* t3) {
    const char* texts[kAlertStringCount] = {t0, t1, t2, t3};
    for (int i = 0; i < kAlertStringCount; ++i)
        StrCopy(gAlertStrings.text[i], texts[i] ? texts[i] : "", kAlertStringCapacity);
}

const AlertStrings& CurrentAlertStrings() { return gAlertStrings; }

bool ExpandAlertText(char* buffer, size_t capacity, const AlertStrings& strings) {
    if (buffer == nullptr || capacity == 0) return true;
    // The scan reads the original text while the result grows in a scratch copy, so an insertion is
    // never scanned again and the work is bounded by the two lengths.
    char out[kAlertTextCapacity];
    const size_t limit = (capacity < sizeof out ? capacity : sizeof out) - 1;
    size_t n = 0;
    bool whole = true;
    auto put = [&](char c) {
        if (n < limit) out[n++] = c;
        else whole = false;
    };
    const size_t length = strnlen(buffer, limit);
    for (size_t i = 0; i < length; ++i) {
        const char c = buffer[i];
        if (c == '^' && i + 1 < length && buffer[i + 1] >= '0' && buffer[i + 1] <= '3') {
            const char* text = strings.text[buffer[i + 1] - '0'];
            const size_t textLength = strnlen(text, kAlertStringCapacity - 1);
            if (textLength > 0) {
                for (size_t k = 0; k < textLength; ++k) put(text[k]);
                ++i;
                continue;
            }
        }
        put(c);
    }
    std::memcpy(buffer, out, n);
    buffer[n] = 0;
    return whole;
}

void ShowRefusal2() { RunAlert("REFUSAL2"); }
void ShowRefusal3() { RunAlert("REFUSAL3"); }
void ShowRefusal1() { RunAlert("REFUSAL1"); }
void ShowNotEnoughMemory() { RunAlert("NOT_ENOUGH_MEMORY"); }

}  // namespace qf
