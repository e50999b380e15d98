/*
 * Writes an HTML page of framed pictures into a buffered replacement file, in a fixed order of
 * calls. BeginHtmlPage clears and fills the HtmlPage record, writes the frame pictures and writes
 * the page header. WriteImageCell and WriteEmptyCell each open a row on demand and advance the
 * column, and a full row is closed by EndHtmlRow. EndHtmlPage pads a started row, writes the page
 * end, flushes and finishes the file. Every byte goes through Put into page->out, and text from
 * names and paths passes through HtmlCharText.
 */
#include "presets/html_writer.h"

#include <cstdio>
#include <cstring>

#include "ground/filter_definition.h"
#include "presets/metadata_blocks.h"
#include "util/strings.h"

namespace qf {

namespace {

constexpr char kLineEnd[] = "\r\n";
// Every picture, empty and spacer cell opens with this, and its width is 20% whatever the column
// count.
constexpr char kCellOpen[] = "<td align=\"center\" valign=\"top\" width=\"20%\">";

// The HTML 4 names of the Latin-1 characters 160..255, in order.
constexpr const char* kLatin1Entities[96] = {
    "nbsp",   "iexcl",  "cent",   "pound", "curren", "yen",    "brvbar", "sect",   "uml",    "copy",  "ordf",
    "laquo",  "not",    "shy",    "reg",   "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute", "micro",
    "para",   "middot", "cedil",  "sup1",  "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",  "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",  "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring", "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",  "igrave",
    "iacute", "icirc",  "iuml",   "eth",   "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",  "divide",
    "oslash", "ugrave", "uacute", "ucirc", "uuml",   "yacute", "thorn",  "yuml",
};

// The characters the bytes 128..159 stand for in 8-bit ANSI (Windows-1252) text; 0 where it has none.
constexpr uint16_t kWindows1252High[32] = {
    8364, 0,    8218, 402,  8222, 8230, 8224, 8225, 710,  8240, 352,  8249, 338,  0, 381, 0,
    0,    8216, 8217, 8220, 8221, 8226, 8211, 8212, 732,  8482, 353,  8250, 339,  0, 382, 376,
};

// U+FFFD, written as a numeric reference for control bytes and for C1 bytes that have no
// Windows-1252 character.
constexpr uint16_t kReplacementCharacter = 65533;

void Put(HtmlPage* page, const char* text) {
    // Writes bytes exactly as given, so only markup belongs here; names and paths go through
    // PutEscaped.
    for (; *text; ++text) BufferedPutByte(uint8_t(*text), &page->out);
}

void PutNumber(HtmlPage* page, int32_t value) {
    // 16 bytes hold any int32 in decimal: "-2147483648" is 11 characters plus the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(value));
    Put(page, text);
}

void PutQuotedNumber(HtmlPage* page, int32_t value) {
    Put(page, "\"");
    PutNumber(page, value);
    Put(page, "\"");
}

void PutEscaped(HtmlPage* page, const char* text) {
    for (; *text; ++text) WriteHtmlChar(uint8_t(*text), page);
}

// <img src="web_images/NAME EXT" [alt="NAME EXT"] width="W" height="H" border="0">
void PutImage(HtmlPage* page, const char* name, const char* extension, bool withAlt, int32_t width, int32_t height) {
    // Each byte of a path-length name can become three characters ("%xx"), plus one for the
    // terminator.
    char url[3 * kPathCapacity + 1];
    UrlFormOfName(name, url, int32_t(sizeof url));
    Put(page, "<img src=\"");
    Put(page, kHtmlImagesFolder);
    Put(page, "/");
    Put(page, url);
    Put(page, extension);
    Put(page, "\"");
    // The alt text uses the HTML-escaped name, not its URL form; frame pictures pass false and get
    // no alt.
    if (withAlt) {
        Put(page, " alt=\"");
        PutEscaped(page, name);
        Put(page, extension);
        Put(page, "\"");
    }
    Put(page, " width=");
    PutQuotedNumber(page, width);
    Put(page, " height=");
    PutQuotedNumber(page, height);
    Put(page, " border=\"0\">");
}

void PutFrame(HtmlPage* page, const char* name, int32_t width, int32_t height) {
    PutImage(page, name, ".gif", false, width, height);
}

void OpenRowIfNeeded(HtmlPage* page) {
    // Rows open on the first cell written into them, so a row that gets no cells writes no "<tr>".
    if (page->rowOpen) return;
    Put(page, "<tr>");
    Put(page, kLineEnd);
    page->rowOpen = 1;
    page->nextCaption = 0;
}

void AdvanceColumn(HtmlPage* page) {
    // Columns count from 1: with 3 columns, the third cell makes column 4, which ends the row and
    // sets column back to 1.
    if (++page->column > page->columns) EndHtmlRow(page);
}

// Any kind outside the first three gets " memory dots"; the leading space joins the word to the
// product name in the title.
const char* KindWord(int32_t kind) {
    switch (kind) {
        case kHtmlPresets: return " presets";
        case kHtmlImages: return " images";
        case kHtmlOutputModes: return " output modes";
        default: return " memory dots";
    }
}

void WriteHeader(HtmlPage* page, const FileSpec* sourceFolder) {
    const char* product = ThisPlugin().productName;
    Put(page, "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n\r\n");
    Put(page, "<html>\r\n<head>\r\n");
    Put(page, "<meta http-equiv=\"content-type\" content=\"text/html;charset=ISO-8859-1\">\r\n");
    Put(page, "<meta name=\"generator\" content=\"");
    PutEscaped(page, kMakerName);
    Put(page, " ");
    PutEscaped(page, product);
    Put(page, "\">");
    Put(page, "<title>");
    PutEscaped(page, product);
    Put(page, KindWord(page->kind));
    Put(page, "</title>\r\n</head>\r\n\r\n");
    Put(page, "<body bgcolor=\"#ffffff\">\r\n<p><br>\r\n\r\n");
    Put(page, "<font size=\"4\" face=\"Gill Sans,Verdana,Helvetica,Arial,Geneva\"><b>");
    PutEscaped(page, product);
    if (sourceFolder != nullptr) {
        // With a source folder, presets are headed "presets from" and every other kind "images
        // from".
        Put(page, page->kind == kHtmlPresets ? " presets from " : " images from ");
        PutEscaped(page, sourceFolder->path);
    }
    if (page->kind == kHtmlOutputModes) Put(page, " output modes ");
    if (page->kind == kHtmlMemoryDots) Put(page, " memory dots ");
    Put(page, "<br>\r\n</b></font></p>");
    // The table opened here stays open until EndHtmlPage writes "</table>".
    Put(page, "<table width=\"100%\" border=\"0\" cellspacing=\"12\" cellpadding=\"0\" align=\"center\">");
}

}  // namespace

// Examples: '&' gives "&amp;", 233 gives "&eacute;" (entry 73), 129 has 0 in its table entry and
// gives "&#65533;", and '{' (123) gives "&#123;". The longest output, "&#65533;", is 8 characters.
void HtmlCharText(uint8_t byte, char out[16]) {
    switch (byte) {
        case '"': std::strcpy(out, "&quot;"); return;
        case '&': std::strcpy(out, "&amp;"); return;
        case '<': std::strcpy(out, "&lt;"); return;
        case '>': std::strcpy(out, "&gt;"); return;
        case '\t':
        case '\n':
        case '\r':
            out[0] = char(byte);
            out[1] = 0;
            return;
        default: break;
    }
    // 127 (DEL) is a control byte here too, while tab, LF and CR were already kept above.
    if (byte < 32 || byte == 127) {
        std::snprintf(out, 16, "&#%u;", unsigned(kReplacementCharacter));
    } else if (byte >= 160) {
        std::snprintf(out, 16, "&%s;", kLatin1Entities[byte - 160]);
    } else if (byte >= 128) {
        const uint16_t c = kWindows1252High[byte - 128];
        std::snprintf(out, 16, "&#%u;", unsigned(c != 0 ? c : kReplacementCharacter));
    } else if (byte >= 123) {
        // %03d pads to three digits, but 123..126 already have three, so nothing is padded.
        std::snprintf(out, 16, "&#%03d;", int(byte));
    } else {
        out[0] = char(byte);
        out[1] = 0;
    }
}

void WriteHtmlChar(uint8_t byte, HtmlPage* page) {
    char text[16];
    HtmlCharText(byte, text);
    Put(page, text);
}

// Example with capacity 8: "a b" gives 'a' (n=1), then "%20" because 1+3 < 8 (n=4), then 'b'
// (n=5), which is "a%20b". The ">=" test keeps one byte for the terminator.
void UrlFormOfName(const char* name, char* out, int32_t capacity) {
    // Nothing is written without an output or room; a null name yields an empty string.
    if (out == nullptr || capacity < 1) return;
    int32_t n = 0;
    for (; name != nullptr && *name; ++name) {
        const uint8_t c = uint8_t(*name);
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const int32_t width = plain ? 1 : 3;
        if (n + width >= capacity) break;
        if (plain) out[n++] = char(c);
        else n += std::snprintf(out + n, 4, "%%%02x", unsigned(c));
    }
    out[n] = 0;
}

ResultCode BeginHtmlPage(const FileSpec* page, const FileSpec* sourceFolder, HtmlPage* record, int32_t kind,
                         int32_t columns) {
    if (page == nullptr || record == nullptr) return kResultFileNotOpened;
    // This zeroes boldCaptions, captionRow, captions and cells, so a caller must set those after
    // this call.
    std::memset(record, 0, sizeof *record);
    record->file.file = platform::kNoFile;
    // Example: 0 columns becomes 1 and 15 becomes 10.
    record->columns = columns < 1 ? 1 : (columns > kHtmlMaxColumns ? kHtmlMaxColumns : columns);
    record->spacerColumns = record->columns;
    record->column = 1;
    record->row = 1;
    record->kind = kind;
    FileSpec folder;
    // The frame pictures are written only when the folder is found, its path does not start with
    // '*' and the subfolder is made; when any of these fails, the page is still written.
    if (FolderSpecOf(page, &folder) == kResultOk && folder.path[0] != '*' &&
        MakeSubfolder(&folder, kHtmlImagesFolder, &record->imagesFolder) == kResultOk)
        WriteFramePictures(&record->imagesFolder);
    // When opening fails, the function returns before out is initialised and before any header is
    // written.
    const ResultCode opened = BeginReplacementFile(page, &record->file);
    if (opened != kResultOk) return opened;
    BufferedFileInit(&record->out, record->file.file);
    WriteHeader(record, sourceFolder);
    return kResultOk;
}

void WriteImageCell(const FileSpec* picture, HtmlPage* page, int32_t width, int32_t height) {
    if (picture == nullptr || page == nullptr) return;
    char name[kPathCapacity], extension[kPathCapacity];
    NameOfFileSpec(picture, name);
    ExtensionOfName(extension, name);
    StripExtension(name);
    SanitizeFileName(name);
    // cells is counted before the id is made, so the first framing table is "Table_01".
    ++page->cells;
    OpenRowIfNeeded(page);
    Put(page, kCellOpen);
    Put(page, kLineEnd);
    char id[32];
    std::snprintf(id, sizeof id, "Table_%02d", int(page->cells));
    Put(page, "<table id=\"");
    Put(page, id);
    Put(page, "\" width=");
    // The outer table is 3 (left frame) + width + 3 (right frame) wide and 2 (top) + height + 5
    // (bottom) high; a 120x90 picture gives 126 x 97.
    PutQuotedNumber(page, width + 6);
    Put(page, " border=\"0\" cellspacing=\"0\" cellpadding=\"0\" height=");
    PutQuotedNumber(page, height + 7);
    Put(page, ">\r\n");
    Put(page, "<tr>\r\n<td colspan=\"3\">");
    PutFrame(page, "top", width + 6, 2);
    Put(page, "</td>\r\n</tr>\r\n");
    Put(page, "<tr>\r\n<td>");
    PutFrame(page, "left", 3, height);
    Put(page, "</td>\r\n<td>");
    PutImage(page, name, extension, true, width, height);
    Put(page, "</td>\r\n<td>");
    PutFrame(page, "right", 3, height);
    Put(page, "</td>\r\n</tr>\r\n");
    Put(page, "<tr>\r\n<td colspan=\"3\">");
    PutFrame(page, "bottom", width + 6, 5);
    Put(page, "</td>\r\n</tr>\r\n</table>\r\n");
    Put(page, "<div align=\"center\">\r\n<br><font  size=\"3\" face=\"Gill Sans,Verdana,Helvetica,Arial\">");
    if (page->boldCaptions) Put(page, "<b>");
    PutEscaped(page, name);
    if (page->boldCaptions) Put(page, "</b>");
    Put(page, "</font></div></td>\r\n\r\n");
    AdvanceColumn(page);
}

// Empty cells have no framing table, so they leave cells unchanged.
void WriteEmptyCell(HtmlPage* page) {
    if (page == nullptr) return;
    OpenRowIfNeeded(page);
    Put(page, kCellOpen);
    Put(page, "<p></p>\r\n<div align=\"center\">\r\n");
    Put(page, "<p><font face=\"Hoefler Text,Times New Roman,Georgia,Times\"><b></b></font></p>\r\n</div>\r\n</td>\r\n\r\n");
    AdvanceColumn(page);
}

void EndHtmlRow(HtmlPage* page) {
    if (page == nullptr) return;
    if (page->rowOpen) Put(page, "</tr>");
    // Caption cell c shows stored captions 2c and 2c+1; with 10 columns the last cell uses
    // captions 18 and 19 of 20, and the checks skip any index past the array.
    if (page->captionRow) {
        Put(page, "<tr>");
        for (int32_t c = 0; c < page->spacerColumns; ++c) {
            Put(page, kCellOpen);
            Put(page, "<i><font size=\"-1\" color=\"#a6a6a6\" face=\"Hoefler Text, Times New Roman,Georgia,Times\">");
            const int32_t first = 2 * c;
            if (first < kHtmlCaptionCells) PutEscaped(page, page->captions[first]);
            Put(page, "<br>\r\n\r\n");
            if (first + 1 < kHtmlCaptionCells) PutEscaped(page, page->captions[first + 1]);
            Put(page, "</font></i></td>");
        }
        Put(page, "</tr>");
    }
    Put(page, kLineEnd);
    Put(page, "<tr>");
    // The spacer row is written even when no row was open.
    for (int32_t c = 0; c < page->spacerColumns; ++c) {
        Put(page, kCellOpen);
        Put(page, "<p>&nbsp;</p></td>");
    }
    Put(page, "</tr>");
    page->rowOpen = 0;
    ++page->row;
    page->column = 1;
}

ResultCode EndHtmlPage(HtmlPage* page) {
    if (page == nullptr) return kResultFileNotOpened;
    if (page->file.file == platform::kNoFile) return kResultFileNotOpened;
    // A column of 2 or more means the current row has cells; empty cells are added until
    // AdvanceColumn ends the row and row changes. With 4 columns and column 3, two empty cells are
    // added.
    if (page->column >= 2) {
        const int32_t row = page->row;
        while (page->row == row) WriteEmptyCell(page);
    }
    Put(page, "</table><br>\r\n</body></html>");
    // The flush result goes to FinishReplacementFile, so a failed write is reported with the
    // result of finishing the file.
    return FinishReplacementFile(&page->file, BufferedFlush(&page->out));
}

}  // namespace qf
