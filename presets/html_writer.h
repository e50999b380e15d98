// HTML pages of pictures: a page header, a table of framed picture cells with captions, and a page end,
// written piece by piece as HTML 4.01 in ISO-8859-1 with CR LF line ends. Each picture is a JPEG in a
// folder "web_images" beside the page, framed by four small GIF pictures that give it a soft grey drop
// shadow. The page is written to a temporary file that replaces the page's file when the page ends, so an
// earlier page stays whole until a new one is complete.
#pragma once

#include <cstdint>

#include "ground/records.h"
#include "util/files.h"
#include "util/streams.h"

namespace qf {

enum HtmlPageKind : int32_t {
    kHtmlPresets = 0,
    kHtmlImages = 1,
    kHtmlOutputModes = 2,
    kHtmlMemoryDots = 3,
};

constexpr int32_t kHtmlMaxColumns = 10;
constexpr int32_t kHtmlCaptionCells = 20;
constexpr int32_t kHtmlCaptionBytes = 256;
constexpr char kHtmlImagesFolder[] = "web_images";

struct HtmlPage {
    int32_t column;         // of the next cell in the current row, 1-based
    int32_t row;
    int32_t columns;        // cells per row
    int32_t spacerColumns;  // cells of the spacer row
    int32_t cells;          // picture cells so far (each framing table gets an id of its own)
    uint8_t rowOpen;
    FileSpec imagesFolder;
    ReplacementFile file;
    BufferedFile out;
    char captions[kHtmlCaptionCells][kHtmlCaptionBytes];
    int32_t nextCaption;
    int32_t kind;
    uint8_t boldCaptions;
    uint8_t captionRow;     // a row of stored captions under each row of cells
};

// Prepares the record, makes "web_images" beside the page (an existing folder is fine), writes the four
// frame pictures into it and writes the page header; sourceFolder (may be null) is named in the heading.
// Columns are limited to 1..10. 0, or kResultFileNotOpened when the page cannot be made (nothing is then
// written to it).
ResultCode BeginHtmlPage(const FileSpec* page, const FileSpec* sourceFolder, HtmlPage* record, int32_t kind,
                         int32_t columns);
// A framed picture cell: the picture's file name (sanitised, without its extension) is the caption. The
// writer opens each row itself, so callers never write "<tr>"; the row ends when it is full.
void WriteImageCell(const FileSpec* picture, HtmlPage* page, int32_t width, int32_t height);
void WriteEmptyCell(HtmlPage* page);
// Closes the row (with the caption row when asked for, and a spacer row) and starts the next.
void EndHtmlRow(HtmlPage* page);
// Fills the row that has begun with empty cells, closes the table and the page, and puts the page in
// place. 0, or the error of any write of the page.
ResultCode EndHtmlPage(HtmlPage* page);

// One byte of text as the page writes it: markup characters as entities, Latin-1 letters as their HTML 4
// names, the bytes 123..126 as numeric references; the C1 range as the Windows-1252 characters these
// bytes are in 8-bit ANSI text, and control bytes as U+FFFD (tab, line feed and carriage return are kept).
// out receives a terminated text of at most 15 characters.
void HtmlCharText(uint8_t byte, char out[16]);
void WriteHtmlChar(uint8_t byte, HtmlPage* page);
// A name in URL form: letters and digits as they are, every other byte "%" and two lower-case hex digits.
// Cut at a whole character when it would not fit capacity.
void UrlFormOfName(const char* name, char* out, int32_t capacity);

// The four frame pictures, written whole into the folder; a picture that cannot be written is skipped.
void WriteFramePictures(const FileSpec* imagesFolder);

// --- GIF pictures ---

// A GIF89a picture of 16 greys or fewer: width x height grey bytes. Pictures with more greys take the 16
// evenly spaced between their darkest and lightest. The bytes go into out (capacity bytes); the result is
// the length, or 0 when they do not fit.
int32_t EncodeGreyGif(const uint8_t* greys, int32_t width, int32_t height, uint8_t* out, int32_t capacity);

}  // namespace qf
