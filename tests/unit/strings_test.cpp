/*
 * Unit tests of the C-string, counted-string and file-name helpers: bounded copies and appends,
 * substring copies, character classes and number filters, searches, file-kind tests, extensions
 * and path parts, safe and encoded names, conversions between counted and terminated strings,
 * integer parsing and the charset translation. Counted strings are 256-byte buffers with the
 * length in byte 0; the Counted helper builds them.
 */
#include "util/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/platform.h"

namespace qf {
namespace {

// Builds a counted string: byte 0 holds the length and the rest of the 256 bytes is zero-filled.
// The text must be at most 255 characters, or the length byte wraps.
std::string Counted(const std::string& text) {
    std::string p(256, '\0');
    p[0] = char(text.size());
    std::memcpy(&p[1], text.data(), text.size());
    return p;
}

TEST(Strings, LengthIsCappedAndNullIsEmpty) {
    EXPECT_EQ(StrLength(nullptr), 0);
    EXPECT_EQ(StrLength(""), 0);
    EXPECT_EQ(StrLength("abc"), 3);
    std::string big(40000, 'x');
    // A string of 40000 characters is reported as 32767, so StrLength never returns more than that
    // cap.
    EXPECT_EQ(StrLength(big.c_str()), 32767);
}

TEST(Strings, BoundedCopiesStopAtTheCapacityAndTerminate) {
    char field[8];
    std::memset(field, 'Z', sizeof field);
    // The capacity of 8 includes the terminator, so at most 7 characters are kept, and the
    // function returns false when it had to cut.
    EXPECT_TRUE(StrCopy(field, "abc", 8));
    EXPECT_STREQ(field, "abc");
    // "abc" plus "defgh" needs 9 bytes; only "defg" fits, and the result is still terminated.
    EXPECT_FALSE(StrAppend(field, "defgh", 8));
    EXPECT_STREQ(field, "abcdefg");
    EXPECT_FALSE(StrCopy(field, "0123456789", 8));
    EXPECT_STREQ(field, "0123456");
    // The field is filled with 'Z' and holds no terminator. StrAppend still stays within 8 bytes
    // and writes a terminator in the last one.
    std::memset(field, 'Z', sizeof field);  // a field with no terminator is ended, not overrun
    EXPECT_FALSE(StrAppend(field, "a", 8));
    EXPECT_EQ(field[7], 0);

    char s[32] = "ab";
    // The two-argument forms return the destination, which is what lets the calls nest.
    EXPECT_STREQ(StrAppend(StrCopy(s, "x"), "yz"), "xyz");
    AppendChar(s, '!');
    EXPECT_STREQ(s, "xyz!");
    // AppendBrLine appends "<br>\r", and the test pins its return value at 4.
    EXPECT_EQ(AppendBrLine(s), 4);
    EXPECT_STREQ(s, "xyz!<br>\r");
}

// Both first and last are included in the range. The count copied is last - first + 1, cut to
// capacity - 1 and to the end of the source, and the destination is always terminated. For
// example, 1..3 of "abcdef" gives "bcd", 3.
TEST(Strings, CopySubstringTable) {
    struct Case {
        const char* src;
        int32_t first, last, capacity;
        const char* want;
        int32_t count;
    } cases[] = {
        {"abcdef", 1, 3, 10, "bcd", 3},
        {"abcdef", 0, 5, 4, "abc", 3},     // limited to capacity - 1
        {"abcdef", 3, 2, 10, "", 0},       // n < 1
        {"abcdef", 4, 20, 64, "ef", 2},    // never past the terminator
        {"abcdef", 2, 2, 1, "", 0},        // room for the terminator only
    };
    for (const Case& c : cases) {
        char dst[64];
        std::memset(dst, 'Z', sizeof dst);
        EXPECT_EQ(CopySubstring(c.src, dst, c.first, c.last, c.capacity), c.count) << c.first << ".." << c.last;
        EXPECT_STREQ(dst, c.want);
    }
}

TEST(Strings, CharacterClasses) {
    // Only ASCII capitals are lowered; a byte above 127 such as 0xC4 is returned unchanged, both
    // here and in StrToLower below.
    EXPECT_EQ(ToLowerAscii('A'), 'a');
    EXPECT_EQ(ToLowerAscii('z'), 'z');
    EXPECT_EQ(ToLowerAscii('\xC4'), '\xC4');
    EXPECT_TRUE(IsBlankChar(' '));
    EXPECT_TRUE(IsBlankChar('\t'));
    // A char above 127 is negative, and IsBlankChar counts negative values as blank along with
    // space and tab.
    EXPECT_TRUE(IsBlankChar('\xC8'));  // codes 128..255 count as negative
    EXPECT_FALSE(IsBlankChar('!'));
    char s[] = "Ab C\xC4";
    StrToLower(s);
    SpacesToUnderscores(s);
    EXPECT_STREQ(s, "ab_c\xC4");
}

TEST(Strings, NumberFilters) {
    char a[] = "-12.5 px";
    // Digits and '-' are kept, so the decimal point is dropped and "-12.5 px" becomes "-125".
    // KeepDecimalChars also keeps the '.'.
    KeepIntegerChars(a);
    EXPECT_STREQ(a, "-125");
    char b[] = "-12.5 px";
    KeepDecimalChars(b);
    EXPECT_STREQ(b, "-12.5");
    char c[] = "+3e4";
    // With false, '+' and digits are kept and the exponent letter is dropped, which joins 3 and 4
    // into "+34".
    KeepNumberChars(c, false);
    EXPECT_STREQ(c, "+34");
    // The only digit is at offset 399, so the filter must scan the whole string and not stop at
    // 255 characters.
    std::string longText(400, 'x');
    longText[399] = '7';
    KeepIntegerChars(longText.data());
    EXPECT_STREQ(longText.c_str(), "7");

    std::string p = Counted("a1-2.3 ");
    // The counted form filters in place, moves the kept characters to the front and rewrites the
    // length byte. "a1-2.3 " becomes "1-23" with length 4.
    KeepIntegerCharsCounted(reinterpret_cast<uint8_t*>(p.data()));
    EXPECT_EQ(p[0], 4);
    EXPECT_EQ(p.substr(1, 4), "1-23");
    std::string empty = Counted("");
    // With a length of 0 nothing is read or moved, so the stray 'q' beyond the length survives.
    empty[1] = 'q';
    KeepIntegerCharsCounted(reinterpret_cast<uint8_t*>(empty.data()));
    EXPECT_EQ(empty[0], 0);
    EXPECT_EQ(empty[1], 'q');
}

TEST(Strings, Searches) {
    // The needle comes first and the text second; the result is the 0-based index of the match, or
    // -1 for an empty needle, a needle longer than the text, or a null argument.
    EXPECT_EQ(FindSubstring("", "abc", false), -1);
    EXPECT_EQ(FindSubstring("abcd", "abc", false), -1);
    EXPECT_EQ(FindSubstring(nullptr, "abc", false), -1);
    // With ignoreCase true, ".JPG" matches ".jpg" at index 5.
    EXPECT_EQ(FindSubstring(".JPG", "PHOTO.jpg", true), 5);
    EXPECT_EQ(FindSubstring(".JPG", "PHOTO.jpg", false), -1);
    EXPECT_EQ(FindSubstring("ab", "xabab", false), 1);
    // The position is 1-based here: "bc" begins at the second character of "abcd".
    EXPECT_TRUE(MatchAt("bc", "abcd", 2, 1));
    EXPECT_TRUE(MatchAt("zz", "abcd", 0, 1));
    EXPECT_TRUE(MatchAtIgnoreCase("BC", "abcd", 2, 1));

    EXPECT_EQ(LastIndexOfChar("a.b.c", '.'), 3);
    // Searching for 0 finds the terminator itself at index 3, except in an empty string, which
    // gives -1. ReverseFindChar does not count the terminator, so it gives -1 for the same search.
    EXPECT_EQ(LastIndexOfChar("abc", 0), 3);  // the terminator's position counts
    EXPECT_EQ(LastIndexOfChar("", 0), -1);
    EXPECT_EQ(LastIndexOfChar("abc", 'x'), -1);
    EXPECT_EQ(ReverseFindChar("abc", 0), -1);
    EXPECT_EQ(ReverseFindChar("abca", 'a'), 3);
    // The index of the last dot, or -1 when the name has none or is null.
    EXPECT_EQ(IndexOfExtension("a.b.jpg"), 3);
    EXPECT_EQ(IndexOfExtension("name"), -1);
    EXPECT_EQ(IndexOfExtension(nullptr), -1);

    const uint8_t bytes[] = {5, 0, 7, 255, 0};
    // The result is 2, so neither the trailing 0 nor the 255 before it counts as significant. A
    // count of 0 or a null pointer gives -1.
    EXPECT_EQ(LastSignificantIndex(bytes, 5), 2);
    EXPECT_EQ(LastSignificantIndex(bytes, 0), -1);
    EXPECT_EQ(LastSignificantIndex(nullptr, 5), -1);
}

// Each test looks for a dotted extension anywhere in the name and ignores case, so "x.gif.txt"
// counts as GIF while a bare "gif" does not.
TEST(Strings, FileKindTestsLookAnywhereInTheName) {
    struct Case {
        const char* name;
        bool gif, png, jpeg, bmp, psd;
    } cases[] = {
        {"x.gif.txt", true, false, false, false, false},
        {"Photo.JPEG", false, false, true, false, false},
        {"a.jpg", false, false, true, false, false},
        {"b.PNG", false, true, false, false, false},
        {"c.bmp", false, false, false, true, false},
        {"d.psd", false, false, false, false, true},
        {"gif", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsGifName(c.name), c.gif) << c.name;
        EXPECT_EQ(IsPngName(c.name), c.png) << c.name;
        EXPECT_EQ(IsJpegName(c.name), c.jpeg) << c.name;
        EXPECT_EQ(IsBmpName(c.name), c.bmp) << c.name;
        EXPECT_EQ(IsPsdName(c.name), c.psd) << c.name;
    }
    EXPECT_FALSE(IsGifName(nullptr));
    std::string p = Counted("shot.jpg");
    // The counted forms take a length-prefixed name and apply the same tests to it.
    EXPECT_TRUE(IsJpegCountedName(reinterpret_cast<const uint8_t*>(p.data())));
    EXPECT_FALSE(IsBmpCountedName(reinterpret_cast<const uint8_t*>(p.data())));
}

TEST(Strings, ExtensionsAndNames) {
    struct Case {
        const char* name;
        const char* extension;
        const char* stripped;
    } cases[] = {
        {"a", "", "a"},
        {"a.b.jpg", ".jpg", "a.b"},
        {"settings", "", "settings"},
        {"C:\\my.dir\\file", ".dir\\file", "C:\\my"},  // the last dot of the whole string
    };
    for (const Case& c : cases) {
        char ext[64], name[64];
        ExtensionOfName(ext, c.name);
        EXPECT_STREQ(ext, c.extension) << c.name;
        StrCopy(name, c.name);
        StripExtension(name);
        EXPECT_STREQ(name, c.stripped) << c.name;
    }
    char ext[8] = "junk";
    // A null name gives an empty extension instead of leaving the old contents.
    ExtensionOfName(ext, nullptr);
    EXPECT_STREQ(ext, "");

    char name[kPathCapacity] = "Photo.JPG";
    // The extension is replaced and the whole name lowered, so "Photo.JPG" becomes "photo.bmp".
    EXPECT_TRUE(MakeBmpName(name));
    EXPECT_STREQ(name, "photo.bmp");
    StrCopy(name, "frame");
    // Each append adds its extension after any existing one; none of them replaces it.
    EXPECT_TRUE(AppendJpgExtension(name));
    EXPECT_TRUE(AppendGifExtension(name));
    EXPECT_TRUE(AppendPsdExtension(name));
    EXPECT_STREQ(name, "frame.jpg.gif.psd");
    char tight[8] = "abcd";
    EXPECT_FALSE(AppendJpgExtension(tight, 8));  // would need 9 bytes: refused, not cut
    EXPECT_STREQ(tight, "abcd");
}

TEST(Strings, PathParts) {
    char out[kPathCapacity];
    // The folder part keeps everything up to and including the last backslash. A name with no
    // folder gives "*", and an empty path gives "".
    FolderOfPath(out, "C:\\a\\b.txt");
    EXPECT_STREQ(out, "C:\\a\\");
    FolderOfPath(out, "b.txt");
    EXPECT_STREQ(out, "*");
    FolderOfPath(out, "");
    EXPECT_STREQ(out, "");
    FileNameOfPath(out, "C:\\a\\");
    EXPECT_STREQ(out, "");
    FileNameOfPath(out, "C:\\a\\b.txt");
    EXPECT_STREQ(out, "b.txt");
    FileNameOfPath(out, "b.txt");
    EXPECT_STREQ(out, "b.txt");
    // Built from the platform's own separator, so the name split is checked with whichever
    // separator the build uses.
    char native[] = {'d', platform::kPathSeparator, 'f', 0};
    FileNameOfPath(out, native);
    EXPECT_STREQ(out, "f");

    char a[] = "C:\\x\\";
    // Exactly one trailing separator is removed, whether it is '\\' or '/'; "x//" keeps its first
    // slash.
    TrimTrailingSlash(a);
    EXPECT_STREQ(a, "C:\\x");
    char b[] = "x//";
    TrimTrailingSlash(b);
    EXPECT_STREQ(b, "x/");
}

TEST(Strings, SafeNames) {
    struct Case {
        const char* in;
        const char* sanitized;
    } cases[] = {
        {"a:b/c", "a_b_c"},
        {"a\tb", "a b"},
        {"\xC8", "h"},       // (200 AND 127) + 32
        {"\x8E", "_"},       // forms a '.', which becomes '_'
        {"\xDC", "|"},       // (220 AND 127) + 32 = 124
        {"x\\y", "x_y"},
        {"\xBA", "Z"},       // 58 + 32 = 90
        {"\xBC", "_"},       // forms a backslash, which becomes '_'
    };
    // Path and drive characters become '_' and a tab becomes a space. A byte above 127 is mapped
    // to (byte AND 127) + 32, and that result is checked again, so a mapped '.' or backslash also
    // becomes '_'.
    for (const Case& c : cases) {
        char s[16];
        StrCopy(s, c.in);
        SanitizeFileName(s);
        EXPECT_STREQ(s, c.sanitized) << c.in;
    }
    char s[] = "my file:v2";
    // Spaces and ':' become '_'. A null argument is accepted and does nothing.
    MakeSafeFileName(s);
    EXPECT_STREQ(s, "my_file_v2");
    MakeSafeFileName(nullptr);
}

TEST(Strings, EncodeName) {
    char out[64];
    // A space is written as '+', and '.' as its two lowercase hex digits "2e".
    EncodeName("a b.c", out, sizeof out);
    EXPECT_STREQ(out, "a+b2ec");
    EncodeName("x\xE9~", out, sizeof out);
    EXPECT_STREQ(out, "x+7e");
    // With capacity 3, "a" and the terminator leave room for one more character. The two-character
    // "2e" is skipped, but the single "b" after it is still written.
    EncodeName("a.b", out, 3);  // "2e" does not fit after "a"; the later "b" still does
    EXPECT_STREQ(out, "ab");
    char piece[3];
    EncodeNameChar('.', piece);
    EXPECT_STREQ(piece, "2e");
    EncodeNameChar('Q', piece);
    EXPECT_STREQ(piece, "Q");
}

TEST(Strings, CountedStrings) {
    char s[kPathCapacity * 2];
    std::memset(s, 'x', 300);
    s[300] = 0;
    // The 300 characters are more than one length byte can count, so the length is held at 255 and
    // 255 characters are kept after it.
    ToCountedString(s);
    EXPECT_EQ(uint8_t(s[0]), 255);
    EXPECT_EQ(s[255], 'x');

    char t[256] = "hello";
    // Converting to length-prefixed and back leaves the original text, so the two forms are
    // inverses for short strings.
    ToLengthPrefixed(t);
    EXPECT_EQ(t[0], 5);
    EXPECT_EQ(std::string(t + 1, 5), "hello");
    ToZeroTerminated(t);
    EXPECT_STREQ(t, "hello");
}

// Blanks may stand around the number and between the sign and the digits, but not between digits.
// Only a leading '-' is accepted as a sign. Values past the int32 range are held at +2147483647 or
// -2147483647. On failure the value passed in stays at 12345.
TEST(Strings, ParseCountedLong) {
    struct Case {
        const char* text;
        bool valid;
        int32_t value;
    } cases[] = {
        {" 42 ", true, 42},
        {"- 7", true, -7},
        {"0", true, 0},
        {"4 2", false, 0},
        {"+5", false, 0},
        {"5-", false, 0},
        {"--5", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"12345678901", true, 2147483647},
        {"-12345678901", true, -2147483647},
        {"2147483647", true, 2147483647},
        {"9999999999", true, 2147483647},
    };
    for (const Case& c : cases) {
        std::string p = Counted(c.text);
        int32_t value = 12345;
        EXPECT_EQ(ParseCountedLong(reinterpret_cast<uint8_t*>(p.data()), &value), c.valid) << c.text;
        EXPECT_EQ(value, c.valid ? c.value : 12345) << c.text;
    }
    std::string p = Counted(" 4 ");
    int32_t value;
    ASSERT_TRUE(ParseCountedLong(reinterpret_cast<uint8_t*>(p.data()), &value));
    // Parsing rewrites the buffer: the digits are moved to the front with their count in byte 0
    // and a terminator after them.
    EXPECT_EQ(p[0], 1);  // the digits gather at the front, terminated
    EXPECT_EQ(p[1], '4');
    EXPECT_EQ(p[2], 0);
    // With 255 digits the counted string fills the whole buffer, so the parse still succeeds,
    // gives the clamped value and writes no terminator past the end.
    std::string full(256, '7');  // 255 digits: no room for a terminator, and none is written past the buffer
    full[0] = char(255);
    EXPECT_TRUE(ParseCountedLong(reinterpret_cast<uint8_t*>(full.data()), &value));
    EXPECT_EQ(value, 2147483647);
    EXPECT_FALSE(ParseCountedLong(nullptr, &value));
}

TEST(Strings, TranslateCharsetMapsMacRomanBackToWindows) {
    struct Case {
        uint8_t mac, windows;
    } cases[] = {
        {128, 196}, {134, 220}, {167, 223}, {142, 233}, {219, 164}, {212, 145}, {170, 153}, {216, 255},
        {160, 135},  // shared by 134 and 135: the higher wins
        {165, 183},  // shared by 149 and 183
        {196, 131}, {201, 133}, {214, 247}, {173, 173}, {215, 215},
        {240, 240},  // not a target of the table: unchanged
    };
    // Mode 0 translates in place byte by byte; each case is a single character followed by its
    // terminator.
    for (const Case& c : cases) {
        char s[2] = {char(c.mac), 0};
        TranslateCharset(0, s);
        EXPECT_EQ(uint8_t(s[0]), c.windows) << int(c.mac);
    }
    char ascii[128];
    for (int32_t i = 1; i < 128; ++i) ascii[i - 1] = char(i);
    ascii[127] = 0;
    char copy[128];
    std::memcpy(copy, ascii, sizeof copy);
    // Mode 0 leaves all of codes 1..127 unchanged, including the punctuation named in the comment.
    TranslateCharset(0, copy);
    EXPECT_EQ(std::memcmp(copy, ascii, sizeof copy), 0);  // ',', '^', '~', '>', '|' and code 1 stay

    char same[] = "\x80\x86";
    // Mode 1 translates nothing; a null string is accepted with either mode.
    TranslateCharset(1, same);
    EXPECT_STREQ(same, "\x80\x86");
    TranslateCharset(0, nullptr);
}

}  // namespace
}  // namespace qf
