/*
 * Checks how numbered output file names are built from a base path, and how an over-long result is
 * refused, by feeding one case table through BuildNumberedFileName.
 */
#include <gtest/gtest.h>

#include <string>

#include "presets/export_files.h"

namespace qf {
namespace {

TEST(NumberedFileName, NamesOneOfSeveralOutputFiles) {
    struct Case {
        const char* base;
        int32_t number, count;
        const char* extension;
        bool safe;
        const char* suffix;
        bool spaced;
        const char* expected;
    } cases[] = {
        {"C:\\out\\result.psd", 7, 12, "", false, "", true, "C:\\out\\result 007.psd"},
        {"C:\\out\\result.psd", 7, 12, "", false, "", false, "C:\\out\\result007.psd"},
        {"C:\\out\\result.psd", 1, 1, "", false, "", true, "C:\\out\\result.psd"},
        {"C:\\out\\result.psd", 1, 1, ".jpg", false, "", true, "C:\\out\\result.jpg"},
        {"C:\\out\\result.psd", 3, 5, "", false, "shadow", true, "C:\\out\\result shadow.psd"},
        {"C:\\out\\my result.psd", 1, 2, "", true, "", true, "C:\\out\\my_result 001.psd"},
        {"result.psd", 12, 40, "", false, "", true, "result 012.psd"},
    };
    // Number 7 of 12 is padded to three digits, 007, with or without a space. A count of 1 keeps
    // the bare name, and a suffix takes the number's place. An extension replaces the base's own,
    // and the `safe` flag turns spaces into underscores.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        FileSpec base = {};
        StrCopy(base.path, c.base, kPathCapacity);
        char out[kPathCapacity];
        EXPECT_TRUE(BuildNumberedFileName(&base, out, c.number, c.count, c.extension, c.safe, c.suffix, c.spaced));
        EXPECT_STREQ(out, c.expected);
    }
    // A name that would not fit a path is refused, never cut.
    FileSpec base = {};
    // The name is 7 + (kPathCapacity - 13) + 4 characters, 2 short of the capacity, so adding "
    // 007" takes it past.
    std::string longName = "C:\\out\\" + std::string(kPathCapacity - 13, 'n') + ".psd";
    StrCopy(base.path, longName.c_str(), kPathCapacity);
    char out[kPathCapacity];
    EXPECT_FALSE(BuildNumberedFileName(&base, out, 7, 12, "", false, "", true));
    EXPECT_STREQ(out, "");
}

}  // namespace
}  // namespace qf
