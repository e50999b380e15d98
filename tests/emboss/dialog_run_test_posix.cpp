// Drellmoor's dialog in a run of its own, with a test in the dialog's place (the native build has no window
// system): the work images its previews make serve its later previews and the final render after OK.
#include <gtest/gtest.h>

#include <vector>

#include "dialog/native_stand_ins.h"
#include "tests/emboss/dialog_place.h"

namespace qf {
namespace {

// A run with its dialog: the previews make the work images once (the store when the source is first loaded,
// the heights and the planes when a melt first needs them), later previews and the final render after OK use
// the same memory, and the run's end gives all of it back.
TEST_F(EmbossInTheDialogsPlace, TheDialogsPreviewsAndTheFinalRenderShareTheWorkImages) {
    const host::Document final = FinalRender();
    host.options.callParameters = true;
    host.options.playInfo = kPlayDialogDisplay;
    const auto tilesOf = [](const EmbossRun* run) {
        std::vector<const void*> pixels;
        for (const ImageBuffer* image : {&run->store, &run->heights, &run->planes[0], &run->planes[1], &run->planes[2]})
            for (int32_t t = 0; t < image->tileCount; ++t) pixels.push_back(image->tiles[t].pixels);
        return pixels;
    };
    // The blocks the host hands out after the dialog, which previews or not.
    int32_t imageTiles = 0;
    const auto blocksAfterTheDialog = [&](bool previews) {
        host.document = source;
        host.inputDescriptor = WordsDescriptor();
        host.recording = host::Recording{};
        int32_t madeInDialog = -1;
        SetDialogStandIn([&](FilterGlobals* g) {
            if (previews) {
                for (auto [word, value] : kWords) Word(g, word) = value;
                Preview(g, 20, 10, 100, 70, 1);
                const std::vector<const void*> tiles = tilesOf(EmbossRunOf(g));
                Preview(g, 0, 0, 300, 200, 2);
                Word(g, kWordEmbossMelt) = 9;
                Preview(g, 40, 30, 100, 70, 1);
                for (auto [word, value] : kWords) Word(g, word) = value;
                EXPECT_EQ(tilesOf(EmbossRunOf(g)), tiles) << "later previews keep the images of the first";
                imageTiles = int32_t(tiles.size());
            }
            madeInDialog = host.recording.bufferAllocations;
            return true;
        });
        const host::RunResult run = host::RunFilter(host);
        SetDialogStandIn(nullptr);
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(host::LiveBufferCount(host), 0);
        EXPECT_EQ(host.document.pixels, final.pixels);
        return host.recording.bufferAllocations - madeInDialog;
    };
    const int32_t afterPreviews = blocksAfterTheDialog(true);
    const int32_t withoutPreviews = blocksAfterTheDialog(false);
    EXPECT_GT(imageTiles, 20) << "the store, the heights and the three planes of the colour source";
    // Without a preview the final render makes every image; after previews it makes none of them again.
    EXPECT_GE(withoutPreviews - afterPreviews, imageTiles);
}

}  // namespace
}  // namespace qf
