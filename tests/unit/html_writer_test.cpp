// The HTML writer: escaping, URL names, the cells and rows of a page, the frame pictures, and pages and
// files that replace an earlier one only when complete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presets/html_writer.h"
#include "temp_folder.h"

namespace qf {
namespace {

// Returns the whole file as a string, or "<missing>" when it cannot be opened, so comparisons
// against expected text fail with a readable value. The buffer is sized from the file length
// before the single read.
std::string ReadText(const FileSpec& spec) {
    FileHandle f;
    if (OpenFileSpec(&spec, &f, 0) != kResultOk) return "<missing>";
    std::string s(static_cast<size_t>(platform::FileSize(f)), '\0');
    platform::ReadFile(f, s.data(), int64_t(s.size()));
    platform::CloseFile(f);
    return s;
}

// Counts overlapping matches, because each search restarts one byte after the previous hit rather
// than after the whole match; for example, "aaa" holds "aa" twice.
size_t Count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

// Each pair pins the exact text for one byte. Printable ASCII passes through except quote,
// ampersand and angle brackets, which get named entities, and braces and tilde, which get numeric
// references. Tab, LF and CR stay raw, while other control bytes and 0x81 all get the same numeric
// reference. Other high bytes map to named or numeric references.
TEST(HtmlText, EveryByteIsWrittenAsValidText) {
    const std::pair<uint8_t, const char*> cases[] = {
        {'a', "a"},        {' ', " "},          {'!', "!"},          {'"', "&quot;"},    {'&', "&amp;"},
        {'<', "&lt;"},     {'>', "&gt;"},       {'{', "&#123;"},     {'~', "&#126;"},    {160, "&nbsp;"},
        {233, "&eacute;"}, {215, "&times;"},    {255, "&yuml;"},     {1, "&#65533;"},    {0, "&#65533;"},
        {27, "&#65533;"},  {127, "&#65533;"},   {128, "&#8364;"},    {0x81, "&#65533;"}, {0x92, "&#8217;"},
        {0x9F, "&#376;"},  {'\t', "\t"},        {'\n', "\n"},        {'\r', "\r"},
    };
    for (auto [byte, want] : cases) {
        // HtmlCharText writes a NUL-terminated string; the longest expected outputs, such as
        // "&#65533;" or "&eacute;", are eight characters plus the terminator, well within 16.
        char text[16];
        HtmlCharText(byte, text);
        EXPECT_STREQ(text, want) << int(byte);
    }
    for (int b = 0; b < 256; ++b) {  // nothing written is a raw control or C1 byte
        char text[16];
        HtmlCharText(uint8_t(b), text);
        for (const char* p = text; *p; ++p) {
            // The cast matters: where char is signed, bytes 128..255 would read as negative and
            // slip past the c < 32 test unnoticed.
            const uint8_t c = uint8_t(*p);
            EXPECT_FALSE((c < 32 && c != '\t' && c != '\n' && c != '\r') || (c >= 127 && c < 160)) << b;
        }
    }
}

// Space, hyphen and underscore are all percent-escaped with lowercase hex, as is the high byte
// 0xE9, while the letters and digits in these cases pass through unchanged.
TEST(HtmlText, UrlFormOfNames) {
    char out[64];
    UrlFormOfName("dot 1", out, sizeof out);
    EXPECT_STREQ(out, "dot%201");
    UrlFormOfName("A-b_\xE9", out, sizeof out);
    EXPECT_STREQ(out, "A%2db%5f%e9");
    // "abc%20" needs seven bytes with its terminator, one more than the six given, so the writer
    // stops after "abc" rather than leaving a partial escape such as "abc%2".
    UrlFormOfName("abc def", out, 6);  // cut at a whole character
    EXPECT_STREQ(out, "abc");
}

TEST(GifPictures, GreyPicturesWithTheirOwnPalette) {
    std::vector<uint8_t> greys(94 * 5);
    // i % 100 runs 0..99, so the picture holds 100 distinct greys from 156 to 255, far more than a
    // 16-entry palette could list one by one.
    for (size_t i = 0; i < greys.size(); ++i) greys[i] = uint8_t(156 + i % 100);  // more than 16 greys
    uint8_t out[4096];
    const int32_t n = EncodeGreyGif(greys.data(), 94, 5, out, int32_t(sizeof out));
    // GIF89a has a 13-byte header (signature plus screen descriptor) before the global palette;
    // the palette starts at out[13] with three bytes per entry, so out[13 + 45] is the first byte
    // of the sixteenth entry. Width and height are little-endian 16-bit values at bytes 6..9.
    ASSERT_GT(n, 13 + 48);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 6), "GIF89a");
    EXPECT_EQ(out[6] | out[7] << 8, 94);
    EXPECT_EQ(out[8] | out[9] << 8, 5);
    EXPECT_EQ(out[10], 0xF3);
    EXPECT_EQ(out[13], 156) << "darkest first";
    EXPECT_EQ(out[13 + 45], 255);
    EXPECT_EQ(out[n - 1], 0x3B);
    // A 40-byte buffer cannot hold even the header and the palette, so the encoder reports 0 bytes
    // written.
    EXPECT_EQ(EncodeGreyGif(greys.data(), 94, 5, out, 40), 0) << "does not fit";
}

class HtmlPages : public test::TempFolderTest {
protected:
    // Builds the spec of a file in the kHtmlImagesFolder subfolder of the test folder, where the
    // page's cell pictures are referred to and the frame GIFs are checked.
    FileSpec Picture(const char* name) {
        FileSpec images, spec;
        FolderSpecInFolder(&folder, kHtmlImagesFolder, &images);
        FileSpecInFolder(&images, name, &spec);
        return spec;
    }
};

TEST_F(HtmlPages, ThreeCellsInFiveColumnsMakeOneFullRowAndASpacer) {
    const FileSpec page = In("page.html");
    HtmlPage record;
    // The test folder is passed as the second argument here; the four frame GIFs are later found
    // in its images subfolder. Five columns means each cell is 20% wide.
    ASSERT_EQ(BeginHtmlPage(&page, &folder, &record, kHtmlPresets, 5), kResultOk);
    for (const char* name : {"dot 1.jpg", "a<b>&c.jpg", "third.jpg"}) {
        const FileSpec picture = Picture(name);
        // Every cell is 300 x 200; the expected markup below follows from that: a top strip 306
        // wide (300 + 6) and a height of 207 (200 + 7).
        WriteImageCell(&picture, &record, 300, 200);
    }
    ASSERT_EQ(EndHtmlPage(&record), kResultOk);
    const std::string html = ReadText(page);
    // rfind with position 0 can only match at the start, so this checks the page begins with the
    // doctype and uses CRLF line endings.
    EXPECT_EQ(html.rfind("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n\r\n<html>\r\n", 0), 0u);
    EXPECT_NE(html.find("<meta name=\"generator\" content=\"Quillfen Testplug\"><title>Testplug presets</title>"),
              std::string::npos);
    EXPECT_NE(html.find("<b>Testplug presets from "), std::string::npos);
    // The src uses the URL form of the name (space becomes %20), while the alt attribute keeps the
    // plain name, HTML-escaped when needed.
    EXPECT_NE(html.find("<img src=\"web_images/dot%201.jpg\" alt=\"dot 1.jpg\" width=\"300\" height=\"200\" border=\"0\">"),
              std::string::npos);
    EXPECT_NE(html.find("<img src=\"web_images/top.gif\" width=\"306\" height=\"2\" border=\"0\">"), std::string::npos);
    // The caption is the picture name without its extension, HTML-escaped as the next check shows
    // for "a<b>&c".
    EXPECT_NE(html.find("Arial\">dot 1</font></div></td>"), std::string::npos) << "caption";
    EXPECT_NE(html.find(">a&lt;b&gt;&amp;c</font>"), std::string::npos) << "escaped caption";
    EXPECT_NE(html.find("alt=\"a&lt;b&gt;&amp;c.jpg\""), std::string::npos);
    EXPECT_NE(html.find("height=\"207\">"), std::string::npos);
    // One row of three picture cells and two empty ones, closed, then the spacer row.
    EXPECT_EQ(Count(html, "<table id=\"Table_"), 3u);
    EXPECT_EQ(Count(html, "<table id=\"Table_01\""), 1u) << "ids are unique";
    // Three pictures in five columns leave two empty cells that pad the row, each still 20% wide.
    EXPECT_EQ(Count(html, "<td align=\"center\" valign=\"top\" width=\"20%\"><p></p>"), 2u);
    EXPECT_EQ(Count(html, "<p>&nbsp;</p></td>"), 5u);
    // Every opened row is closed, including the padded one and the spacer.
    EXPECT_EQ(Count(html, "<tr>"), Count(html, "</tr>"));
    // 28 is the length of the expected tail: the last table closes and the body and document end
    // with nothing after them.
    EXPECT_EQ(html.substr(html.size() - 28), "</table><br>\r\n</body></html>");
    // A bare LF after CRLF would mean mixed line endings somewhere in the page.
    EXPECT_EQ(html.find("\r\n\n"), std::string::npos);
    for (const char* frame : {"top.gif", "left.gif", "right.gif", "bottom.gif"}) {
        const FileSpec spec = Picture(frame);
        EXPECT_EQ(ReadText(spec).substr(0, 6), "GIF89a") << frame;
    }
}

TEST_F(HtmlPages, RowsAreOpenedForEveryPageAndColumnsAreLimited) {
    const FileSpec page = In("dots.html");
    HtmlPage record;
    // Twelve columns are asked for, but the record holds 10, so the writer caps the column count.
    ASSERT_EQ(BeginHtmlPage(&page, nullptr, &record, kHtmlMemoryDots, 12), kResultOk);
    EXPECT_EQ(record.columns, 10);
    EndHtmlRow(&record);
    EXPECT_EQ(record.row, 2);
    // Memory dots: four columns, two cells; the writer opens their row itself.
    ASSERT_EQ(BeginHtmlPage(&page, nullptr, &record, kHtmlMemoryDots, 4), kResultOk);
    for (const char* name : {"dot 2.jpg", "dot 7.jpg"}) {
        const FileSpec picture = Picture(name);
        WriteImageCell(&picture, &record, 300, 225);
    }
    ASSERT_EQ(EndHtmlPage(&record), kResultOk);
    const std::string html = ReadText(page);
    EXPECT_NE(html.find("<title>Testplug memory dots</title>"), std::string::npos);
    EXPECT_NE(html.find("<b>Testplug memory dots <br>"), std::string::npos);
    // The first row is opened right after the table tag, before any cell is written.
    EXPECT_NE(html.find("align=\"center\"><tr>\r\n<td align"), std::string::npos) << "row opened after the table";
    EXPECT_EQ(Count(html, "<tr>"), Count(html, "</tr>"));
    EXPECT_NE(html.find(">dot 7</font>"), std::string::npos);
}

TEST_F(HtmlPages, AnUnfinishedOrFailedPageKeepsTheEarlierOne) {
    const char earlier[] = "<html>earlier page</html>";
    // sizeof - 1 drops the terminator, so the file holds exactly the text that ReadText returns.
    const FileSpec page = MakeFile("kept.html", earlier, int32_t(sizeof earlier - 1));
    HtmlPage record;
    ASSERT_EQ(BeginHtmlPage(&page, nullptr, &record, kHtmlPresets, 5), kResultOk);
    // The new page is written somewhere other than the target until it ends, since the target
    // still reads as the earlier file.
    EXPECT_EQ(ReadText(page), earlier) << "still the earlier page while the new one is written";
    // A write that failed on the way fails the page and leaves the earlier one.
    record.out.error = kResultWriteError;
    EXPECT_EQ(EndHtmlPage(&record), kResultWriteError);
    EXPECT_EQ(ReadText(page), earlier);
    FileSpec absent, missingFolder;
    FolderSpecInFolder(&folder, "no such folder", &absent);
    FileSpecInFolder(&absent, "page.html", &missingFolder);
    // The target's folder does not exist, so starting the page fails with kResultFileNotOpened.
    EXPECT_EQ(BeginHtmlPage(&missingFolder, nullptr, &record, kHtmlPresets, 5), kResultFileNotOpened);
}

TEST_F(HtmlPages, ReplacementFilesLeaveNoTemporaryBehind) {
    const char earlier[] = "earlier";
    // sizeof includes the terminator here, so the earlier file is 8 bytes; the size check after
    // the failed finish relies on that.
    const FileSpec target = MakeFile("settings.qtt", earlier, int32_t(sizeof earlier));
    ReplacementFile file;
    ASSERT_EQ(BeginReplacementFile(&target, &file), kResultOk);
    ASSERT_EQ(platform::WriteFile(file.file, "new", 3), 3);
    // Passing an error result discards the new content and returns that same result, leaving the
    // 8-byte target unchanged.
    EXPECT_EQ(FinishReplacementFile(&file, kResultWriteError), kResultWriteError);
    EXPECT_EQ(SizeOf(target), int64_t(sizeof earlier));
    ASSERT_EQ(BeginReplacementFile(&target, &file), kResultOk);
    ASSERT_EQ(platform::WriteFile(file.file, "new", 3), 3);
    // With kResultOk, the replacement takes the target's place, so the target now reads "new".
    EXPECT_EQ(FinishReplacementFile(&file, kResultOk), kResultOk);
    EXPECT_EQ(ReadText(target), "new");
    int files = 0;
    // The callback counts only non-folder entries; a count of 1 means the target is the only file
    // left after a failed and a successful replacement.
    SearchFolder(&folder, "*", [](const FolderEntry& e, void* n) {
        if (!e.isFolder) ++*static_cast<int*>(n);
        return true;
    }, &files);
    EXPECT_EQ(files, 1);
    EXPECT_EQ(BeginReplacementFile(&folder, &file), kResultFileNotOpened) << "a folder is no target";
}

}  // namespace
}  // namespace qf
