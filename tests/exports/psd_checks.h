// What every test of a PSD export checks in its file, against the image the run rendered.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "tests/exports/psd_reading.h"

namespace qf::test {

// The file at path is a document of the image's size and depth whose one layer, "layer 1", holds the image's
// red, green and blue sample for sample and is opaque everywhere. *psd (when given) is what was read.
inline void ExpectPsdHoldsImage(const std::string& path, const host::Document& image, PsdContents* psd = nullptr) {
    PsdContents read;
    if (psd == nullptr) psd = &read;
    ASSERT_TRUE(ReadPsd(path, psd)) << path;
    EXPECT_EQ(psd->width, image.width);
    EXPECT_EQ(psd->height, image.height);
    EXPECT_EQ(psd->depth, image.depth);
    EXPECT_EQ(psd->layerName, "layer 1");
    ASSERT_EQ(psd->channelIds, (std::vector<int16_t>{-1, 0, 1, 2}));
    int64_t transparent = -1;
    EXPECT_EQ(LayerDifferences(*psd, image, &transparent), 0);
    EXPECT_EQ(transparent, 0);
}

}  // namespace qf::test
