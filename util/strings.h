// The framework's text library: zero-terminated 8-bit strings, number-text filters, searches, file-name and
// path surgery, length-prefixed strings, the name encoder and the character-set translation.
// Nothing allocates: results go into the caller's buffers. Forms with a capacity never write past it and
// always terminate; a path that would not fit is refused, never cut into another path.
#pragma once

#include <cstdint>

namespace qf {

// Bytes of a path field, terminator included.
constexpr int kPathCapacity = 260;

constexpr int32_t kCountedCapacity = 256;  // a length byte and up to 255 characters

// Basic strings.
int16_t StrLength(const char* s);  // at most 32767; 0 for null
char* StrCopy(char* dst, const char* src);
char* StrAppend(char* dst, const char* src);
// Bounded forms: at most capacity - 1 characters end up in dst, always terminated; false when src was cut.
bool StrCopy(char* dst, const char* src, int32_t capacity);
bool StrAppend(char* dst, const char* src, int32_t capacity);
void AppendChar(char* s, char c);
void CopyBlock256(void* dst, const void* src);
// Copies src[first .. last], at most capacity - 1 characters and never past src's terminator; dst is always
// terminated. Returns the number copied.
int32_t CopySubstring(const char* src, char* dst, int32_t first, int32_t last, int32_t capacity);
// Appends "<br>" and a carriage return; returns the index where "<br>" begins.
int32_t AppendBrLine(char* s);
char ToLowerAscii(char c);
void StrToLower(char* s);
void SpacesToUnderscores(char* s);
bool IsBlankChar(char c);

// Number filters for edit-field text, in place.
void KeepNumberChars(char* s, bool allowPoint);
void KeepIntegerChars(char* s);
void KeepDecimalChars(char* s);
void KeepIntegerCharsCounted(uint8_t* p);

// Searches; indexes are -1 for none.
bool MatchAt(const char* a, const char* b, int32_t n, int32_t offset);
bool MatchAtIgnoreCase(const char* a, const char* b, int32_t n, int32_t offset);
int32_t FindSubstring(const char* pattern, const char* text, bool ignoreCase);
int32_t LastIndexOfChar(const char* s, char c, int32_t unusedLength = 0);
int32_t ReverseFindChar(const char* s, char c, int32_t unusedLength = 0);
int32_t LastSignificantIndex(const uint8_t* buffer, int32_t n);
int32_t IndexOfExtension(const char* name);

// File names and paths. The appenders refuse (false, name unchanged) when the result would not fit.
bool AppendJpgExtension(char* name, int32_t capacity = kPathCapacity);
bool AppendGifExtension(char* name, int32_t capacity = kPathCapacity);
bool AppendPsdExtension(char* name, int32_t capacity = kPathCapacity);
bool IsGifName(const char* name);  // the extension anywhere in the name, any case
bool IsPngName(const char* name);
bool IsJpegName(const char* name);
bool IsBmpName(const char* name);
bool IsPsdName(const char* name);
bool IsJpegCountedName(const uint8_t* p);
bool IsBmpCountedName(const uint8_t* p);
void StripExtension(char* name);
void ExtensionOfName(char* dst, const char* name);
bool MakeBmpName(char* name, int32_t capacity = kPathCapacity);
// A path's separator is a backslash (and natively also '/').
void FileNameOfPath(char* dst, const char* path);
void FolderOfPath(char* dst, const char* path);
void TrimTrailingSlash(char* s);
void SanitizeFileName(char* s);
void MakeSafeFileName(char* s);
// out receives one or two characters and a terminator (3 bytes).
void EncodeNameChar(char c, char* out);
void EncodeName(const char* src, char* dst, int32_t capacity);

// Length-prefixed strings in 256-byte buffers.
void ToCountedString(char* s);
void ToZeroTerminated(uint8_t* p);
inline void ToZeroTerminated(char* p) { ToZeroTerminated(reinterpret_cast<uint8_t*>(p)); }
inline void ToLengthPrefixed(char* s) { ToCountedString(s); }
bool ParseCountedLong(uint8_t* p, int32_t* value);

// Direction 1 leaves s alone; any other direction maps Mac OS Roman codes back to Windows-1252.
void TranslateCharset(int32_t direction, char* s);

}  // namespace qf
