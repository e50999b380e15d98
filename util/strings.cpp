/*
 * String helpers for zero-terminated text, for counted strings (a length byte then up to 255
 * characters in a 256-byte block) and for file names and paths. Many take a null pointer without
 * effect, and StrLength caps lengths at 32767 so they fit int16. Unbounded copies and appends
 * leave room to the caller; the capacity forms cut the text and report it. The Mac Roman to
 * Windows table is built at compile time by inverting kMacRomanOfHighCode.
 */
#include "util/strings.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace qf {

namespace {

// A longer string reports 32767, which keeps the result within int16.
constexpr int32_t kMaxStrLength = 32767;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnumAscii(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Windows paths use the backslash; the native build also takes its own separator.
bool IsPathSeparator(char c) { return c == '\\' || c == platform::kPathSeparator; }

// -1 when there is none, so a caller adding 1 lands on index 0.
int32_t LastPathSeparator(const char* path) {
    for (int32_t i = StrLength(path) - 1; i >= 0; --i)
        if (IsPathSeparator(path[i])) return i;
    return -1;
}

bool AppendBounded(char* name, const char* tail, int32_t capacity) {
    if (!name) return false;
    // The tail goes in whole or not at all; >= keeps a byte for the terminator, so 256 characters
    // plus .jpg in a capacity of 260 are refused.
    if (StrLength(name) + StrLength(tail) >= capacity) return false;
    StrAppend(name, tail);
    return true;
}

// Signs are kept wherever they stand, not only in front.
bool IsNumberChar(char c, bool allowPoint) { return IsDigit(c) || c == '+' || c == '-' || (allowPoint && c == '.'); }

// Windows-1252 codes 128..255 to Mac OS Roman (the assignment with the currency sign at 219); 1 marks a code
// without counterpart. Codes 0..127, 173 and 215 map to themselves.
constexpr uint8_t kMacRomanOfHighCode[128] = {
      1,   1,  44, 196,  44, 201, 160, 160,  94, 228,   1,   1, 206,   1,   1,   1,  // 128..143
      1, 212, 213, 210, 211, 165,   1,   1, 126, 170,   1,  62, 207,   1,   1,   1,  // 144..159
      1, 193, 162, 163, 219, 180, 124, 164, 172, 169, 187, 199, 194, 173, 168,   1,  // 160..175
    161, 177,   1,   1,   1, 181, 166, 165, 252,   1, 188, 200,   1,   1,   1, 192,  // 176..191
    203, 231, 229, 204, 128, 129, 174, 130, 233, 131, 230, 232, 237, 234, 235, 236,  // 192..207
      1, 132, 241, 238, 239, 205, 133, 215, 175, 244, 242, 243, 134,   1,   1, 167,  // 208..223
    136, 135, 137, 139, 138, 140, 190, 141, 143, 142, 144, 145, 147, 146, 148, 149,  // 224..239
    182, 150, 152, 151, 153, 155, 154, 214, 191, 157, 156, 158, 159,   1,   1, 216,  // 240..255
};

// An array inside a struct can be returned by value from a constexpr function.
struct CharTable {
    uint8_t code[256];
};

// The way back: where several codes share a target the highest wins. The look-alikes (',' for the low
// quotation marks, '^', '~', '>', '|') and the no-counterpart mark would turn plain ASCII into other
// characters on the way back, so codes 0..127 stay themselves.
constexpr CharTable MakeInverseTable() {
    CharTable t{};
    // Identity first, so codes that no entry names map to themselves.
    for (int32_t c = 0; c < 256; ++c) t.code[c] = uint8_t(c);
    for (int32_t c = 128; c < 256; ++c) {
        uint8_t target = kMacRomanOfHighCode[c - 128];
        // Ascending c lets a later, higher source code overwrite an earlier one.
        if (target >= 128) t.code[target] = uint8_t(c);
    }
    return t;
}

constexpr CharTable kWindowsOfMacRoman = MakeInverseTable();

}  // namespace

int16_t StrLength(const char* s) {
    if (!s) return 0;
    int32_t n = 0;
    while (n < kMaxStrLength && s[n]) ++n;
    return int16_t(n);
}

char* StrCopy(char* dst, const char* src) {
    if (!dst) return dst;
    if (!src) {
        dst[0] = 0;
        return dst;
    }
    // memmove allows src and dst to overlap; dst must hold strlen(src) + 1 bytes.
    std::memmove(dst, src, std::strlen(src) + 1);
    return dst;
}

char* StrAppend(char* dst, const char* src) {
    if (dst && src) std::memmove(dst + std::strlen(dst), src, std::strlen(src) + 1);
    return dst;
}

bool StrCopy(char* dst, const char* src, int32_t capacity) {
    if (!dst || capacity < 1) return false;
    // Returns false when src was cut to fit.
    dst[0] = 0;
    return StrAppend(dst, src, capacity);
}

bool StrAppend(char* dst, const char* src, int32_t capacity) {
    if (!dst || capacity < 1) return false;
    int32_t used = 0;
    while (used < capacity && dst[used]) ++used;
    if (used == capacity) {  // an unterminated field: end it rather than run past it
        dst[capacity - 1] = 0;
        return false;
    }
    // A null src counts as fully appended.
    if (!src) return true;
    int32_t i = 0;
    while (src[i] && used + 1 < capacity) dst[used++] = src[i++];
    dst[used] = 0;
    return src[i] == 0;
}

void AppendChar(char* s, char c) {
    if (!s) return;
    // No bound: s needs room for two more bytes.
    size_t n = std::strlen(s);
    s[n] = c;
    s[n + 1] = 0;
}

void CopyBlock256(void* dst, const void* src) {
    // Always 256 bytes, whatever the count or terminator say.
    if (dst && src) std::memmove(dst, src, 256);
}

int32_t CopySubstring(const char* src, char* dst, int32_t first, int32_t last, int32_t capacity) {
    if (!dst || capacity < 1) return 0;
    dst[0] = 0;
    if (!src || first < 0) return 0;
    // Inclusive bounds, in 64 bits so last = INT32_MAX cannot overflow; abcdef with 2..4 gives cde
    // and returns 3.
    int64_t n = int64_t(last) - first + 1;
    if (n > capacity - 1) n = capacity - 1;
    if (n < 1) return 0;
    int32_t length = int32_t(std::strlen(src));
    int32_t copied = 0;
    // A first beyond the end copies nothing and returns 0.
    while (copied < n && first + copied < length) {
        dst[copied] = src[first + copied];
        ++copied;
    }
    dst[copied] = 0;
    return copied;
}

int32_t AppendBrLine(char* s) {
    if (!s) return -1;
    // The old length is where the five characters of <br>\r begin; s needs room for them.
    int32_t at = int32_t(std::strlen(s));
    StrAppend(s, "<br>\r");
    return at;
}

char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

void StrToLower(char* s) {
    for (int32_t i = 0, n = StrLength(s); i < n; ++i) s[i] = ToLowerAscii(s[i]);
}

void SpacesToUnderscores(char* s) {
    for (int32_t i = 0, n = StrLength(s); i < n; ++i)
        if (s[i] == ' ') s[i] = '_';
}

// As a signed byte, codes 128..255 are negative, so they count as blank along with the controls
// and the space.
bool IsBlankChar(char c) { return int8_t(c) < 33; }

// With the point allowed, -1,234.5 px becomes -1234.5; without it, -12345.
void KeepNumberChars(char* s, bool allowPoint) {
    if (!s) return;
    // Kept characters only close up, so filtering in place never grows the text.
    int32_t n = StrLength(s), kept = 0;
    for (int32_t i = 0; i < n; ++i)
        if (IsNumberChar(s[i], allowPoint)) s[kept++] = s[i];
    s[kept] = 0;
}

void KeepIntegerChars(char* s) { KeepNumberChars(s, false); }
void KeepDecimalChars(char* s) { KeepNumberChars(s, true); }

void KeepIntegerCharsCounted(uint8_t* p) {
    if (!p || p[0] == 0) return;
    uint8_t copy[kCountedCapacity];
    // The whole block is copied because p[0] is rebuilt while characters are read; a count of 4
    // over a1-2 becomes 3 over 1-2.
    std::memcpy(copy, p, sizeof copy);
    p[0] = 0;
    for (int32_t i = 1; i <= copy[0]; ++i)
        if (IsNumberChar(char(copy[i]), false)) p[++p[0]] = copy[i];
}

bool MatchAt(const char* a, const char* b, int32_t n, int32_t offset) {
    // No bounds are checked; FindSubstring keeps offset + n within the text.
    for (int32_t i = 0; i < n; ++i)
        if (a[i] != b[offset + i]) return false;
    return true;
}

bool MatchAtIgnoreCase(const char* a, const char* b, int32_t n, int32_t offset) {
    for (int32_t i = 0; i < n; ++i)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[offset + i])) return false;
    return true;
}

int32_t FindSubstring(const char* pattern, const char* text, bool ignoreCase) {
    int32_t lp = StrLength(pattern), lt = StrLength(text);
    // An empty pattern gives -1, not 0.
    if (lp == 0 || lt == 0 || lp > lt) return -1;
    // .jpg sought ignoring case in a.JPG gives 1.
    for (int32_t i = 0; i <= lt - lp; ++i)
        if (ignoreCase ? MatchAtIgnoreCase(pattern, text, lp, i) : MatchAt(pattern, text, lp, i)) return i;
    return -1;
}

int32_t LastIndexOfChar(const char* s, char c, int32_t) {
    int32_t n = StrLength(s);
    if (n == 0) return -1;
    // The scan begins at the terminator's index, so searching for 0 gives the length; the third
    // argument is not used.
    for (int32_t i = n; i >= 0; --i)
        if (s[i] == c) return i;
    return -1;
}

int32_t ReverseFindChar(const char* s, char c, int32_t) {
    // Begins at the last character; the third argument is not used.
    for (int32_t i = StrLength(s) - 1; i >= 0; --i)
        if (s[i] == c) return i;
    return -1;
}

int32_t LastSignificantIndex(const uint8_t* buffer, int32_t n) {
    if (!buffer) return -1;
    // Both 0 and 255 count as padding: {5, 0, 255} with n = 3 gives 0.
    for (int32_t i = n - 1; i >= 0; --i)
        if (buffer[i] != 0 && buffer[i] != 255) return i;
    return -1;
}

// The last dot anywhere, a folder name included: a.b\c gives 1.
int32_t IndexOfExtension(const char* name) { return ReverseFindChar(name, '.'); }

bool AppendJpgExtension(char* name, int32_t capacity) { return AppendBounded(name, ".jpg", capacity); }
bool AppendGifExtension(char* name, int32_t capacity) { return AppendBounded(name, ".gif", capacity); }
bool AppendPsdExtension(char* name, int32_t capacity) { return AppendBounded(name, ".psd", capacity); }

// The extension may stand anywhere in the name: x.gif.txt is taken as GIF.
bool IsGifName(const char* name) { return name && FindSubstring(".gif", name, true) >= 0; }
bool IsPngName(const char* name) { return name && FindSubstring(".png", name, true) >= 0; }
bool IsJpegName(const char* name) {
    return name && (FindSubstring(".jpg", name, true) >= 0 || FindSubstring(".jpeg", name, true) >= 0);
}
bool IsBmpName(const char* name) { return name && FindSubstring(".bmp", name, true) >= 0; }
bool IsPsdName(const char* name) { return name && FindSubstring(".psd", name, true) >= 0; }

bool IsJpegCountedName(const uint8_t* p) {
    if (!p) return false;
    uint8_t copy[kCountedCapacity];
    // A copy, so the caller's counted string keeps its count byte.
    CopyBlock256(copy, p);
    ToZeroTerminated(copy);
    return IsJpegName(reinterpret_cast<const char*>(copy));
}

bool IsBmpCountedName(const uint8_t* p) {
    if (!p) return false;
    uint8_t copy[kCountedCapacity];
    CopyBlock256(copy, p);
    ToZeroTerminated(copy);
    return IsBmpName(reinterpret_cast<const char*>(copy));
}

void StripExtension(char* name) {
    int32_t dot = IndexOfExtension(name);
    if (dot >= 0) name[dot] = 0;
}

void ExtensionOfName(char* dst, const char* name) {
    if (!dst) return;
    dst[0] = 0;
    // The dot is included, so photo.JPG gives .JPG; names shorter than 2 characters give an empty
    // string.
    if (StrLength(name) < 2) return;
    int32_t dot = IndexOfExtension(name);
    if (dot >= 0) StrCopy(dst, name + dot);
}

bool MakeBmpName(char* name, int32_t capacity) {
    if (!name) return false;
    // Photo.JPG becomes photo.bmp; on false the name stays lowercased and without its extension.
    StrToLower(name);
    StripExtension(name);
    return AppendBounded(name, ".bmp", capacity);
}

void FileNameOfPath(char* dst, const char* path) {
    if (!dst) return;
    if (!path) {
        dst[0] = 0;
        return;
    }
    // With no separator, -1 + 1 is 0 and the whole path is copied; C:\a\b.txt gives b.txt.
    StrCopy(dst, path + LastPathSeparator(path) + 1);
}

void FolderOfPath(char* dst, const char* path) {
    if (!dst) return;
    if (!path || !path[0]) {
        dst[0] = 0;
        return;
    }
    int32_t last = LastPathSeparator(path);
    if (last < 0) {
        StrCopy(dst, "*");
        return;
    }
    // The separator is kept: C:\a\b.txt gives C:\a\.
    std::memmove(dst, path, size_t(last) + 1);
    dst[last + 1] = 0;
}

void TrimTrailingSlash(char* s) {
    int32_t n = StrLength(s);
    // Only one is removed, and both slashes count whatever the platform's separator is.
    if (n > 0 && (s[n - 1] == '\\' || s[n - 1] == '/')) s[n - 1] = 0;
}

void SanitizeFileName(char* s) {
    for (int32_t i = 0, n = StrLength(s); i < n; ++i) {
        uint8_t c = uint8_t(s[i]);
        if (c < 32) {
            c = ' ';
        } else if (c > 127) {
            // (c & 127) + 32 is c - 96: 193 becomes 97 (a), and 142 becomes 46, the dot, which
            // then becomes _.
            c = uint8_t((c & 127) + 32);
            if (c == '.') c = '_';
        }
        if (c == '\\' || c == '/' || c == ':') c = '_';
        s[i] = char(c);
    }
}

void MakeSafeFileName(char* s) {
    if (!s) return;
    // Spaces go first, so controls turned into spaces afterwards stay spaces.
    SpacesToUnderscores(s);
    SanitizeFileName(s);
}

void EncodeNameChar(char c, char* out) {
    if (IsAlnumAscii(c)) {
        out[0] = c;
        out[1] = 0;
    } else if (int8_t(c) <= 32) {  // controls, the space and the codes 128..255
        out[0] = '+';
        out[1] = 0;
    } else {
        // out needs 3 bytes, two hex digits and the terminator; . (0x2E) gives 2e.
        std::snprintf(out, 3, "%02x", unsigned(uint8_t(c)));
    }
}

void EncodeName(const char* src, char* dst, int32_t capacity) {
    if (!src || !dst || capacity < 1) return;
    dst[0] = 0;
    int32_t used = 0;
    for (int32_t i = 0, n = StrLength(src); i < n; ++i) {
        char piece[3];
        EncodeNameChar(src[i], piece);
        int32_t length = StrLength(piece);
        // A piece that does not fit is left out whole while later pieces are still tried.
        if (used + length < capacity) {
            std::memcpy(dst + used, piece, size_t(length) + 1);
            used += length;
        }
    }
}

void ToCountedString(char* s) {
    if (!s) return;
    int32_t n = StrLength(s);
    if (n > 255) n = 255;
    // In place: s needs n + 1 bytes and the terminator is not kept; abc becomes 3 followed by abc.
    std::memmove(s + 1, s, size_t(n));
    s[0] = char(uint8_t(n));
}

void ToZeroTerminated(uint8_t* p) {
    if (!p) return;
    uint8_t n = p[0];
    // The block must hold 256 bytes; the terminator lands at the count.
    std::memmove(p, p + 1, 255);
    p[n] = 0;
}

// Rewrites p to its digits only. Blanks may lead and trail, and one '-' may lead: " -42 " leaves
// count 2 over 42 and value -42. "12a" leaves 12 in p but returns false; 11 or more digits, or a
// value above INT32_MAX, give INT32_MAX or its negative.
bool ParseCountedLong(uint8_t* p, int32_t* value) {
    if (!p) return false;
    bool negative = false, trailingBlank = false, valid = true;
    int32_t digits = 0;
    for (int32_t i = 1; i <= p[0] && valid; ++i) {
        char c = char(p[i]);
        if (c == ' ') {
            if (digits > 0) trailingBlank = true;
        } else if (trailingBlank) {
            valid = false;
        } else if (c == '-' && digits == 0 && !negative) {
            negative = true;
        } else if (IsDigit(c)) {
            // The write index never passes i, so unread characters are not overwritten.
            p[++digits] = uint8_t(c);  // the digits gather from position 1
        } else {
            valid = false;
        }
    }
    if (digits == 0) return false;
    p[0] = uint8_t(digits);
    // Terminates after the digits when the block has room.
    if (digits + 1 < kCountedCapacity) p[digits + 1] = 0;
    if (!valid) return false;
    int64_t v = 0;
    if (digits < 11) {
        for (int32_t i = 1; i <= digits; ++i) v = v * 10 + (p[i] - '0');
        if (v > INT32_MAX) v = INT32_MAX;
    } else {
        v = INT32_MAX;
    }
    *value = int32_t(negative ? -v : v);
    return true;
}

void TranslateCharset(int32_t direction, char* s) {
    // Direction 1 leaves the text alone; any other value maps Mac Roman bytes to Windows-1252,
    // with codes 0..127 unchanged.
    if (direction == 1 || !s) return;
    for (int32_t i = 0, n = StrLength(s); i < n; ++i) s[i] = char(kWindowsOfMacRoman.code[uint8_t(s[i])]);
}

}  // namespace qf
