// The PSD export of a plug-in whose render the row driver runs: its export image lives in the tiled store,
// renders at factor 1 whatever the dialog's zoom, and is read by the plug-in's own export words only.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "filters/edge/edge_parameters.h"
#include "ground/rects.h"
#include "host/host.h"
#include "presets/export_files.h"
#include "run/dispatch.h"
#include "run/render_plumbing.h"
#include "run/row_render.h"
#include "tests/exports/psd_checks.h"
#include "tests/unit/host_probe.h"
#include "tests/unit/test_plugin.h"
#include "tiled/tiled_store.h"

namespace qf {
namespace {

std::function<void(FilterGlobals*)> gInDialog;

host::Host* gHost = nullptr;
// Start reads the recorded parameters where it would run the dialog: the test's code runs there.
void ReadInTheDialogsPlace(FilterParameters*) {
    if (gInDialog) gInDialog(test::GlobalsOf(*gHost));
}

class RowPluginExport : public ::testing::Test {
protected:
    void SetUp() override {
        saved = test::MutableTestPlugin();
        savedRender = test::MutableTestRender();
        PluginConfiguration& plugin = test::MutableTestPlugin();
        plugin.parameters = &kEdgeTable;
        plugin.ParametersRead = ReadInTheDialogsPlace;
        test::MutableTestRender() = {.rows = &kPassThroughRows};
        gHost = &host;
        plugin.exportModeWord = 140;  // another plug-in's parameter lives at 132
        host::UseEntryPoint(host, DispatchSelector);
        path = (std::filesystem::temp_directory_path() /
                ("qf rows export " + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 ".psd"))
                   .string();
    }
    void TearDown() override {
        host::ClosePlugin(host);
        test::MutableTestPlugin() = saved;
        test::MutableTestRender() = savedRender;
        gInDialog = nullptr;
        std::remove(path.c_str());
    }

    PluginConfiguration saved;
    FilterRender savedRender;
    host::Host host;
    std::string path;
};

TEST_F(RowPluginExport, TheLayerHoldsTheWholeImageAtFactorOneFromTheTiledStore) {
    for (int32_t depth : {8, 16}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        // Larger than one tile of the store, so the export image is cut into several.
        host.document = host::MakeDocument(700, 540, 3, depth);
        for (int32_t y = 0; y < 540; ++y)
            for (int32_t x = 0; x < 700; ++x)
                for (int32_t p = 0; p < 3; ++p) {
                    const int32_t v = (7 * x + 3 * y + 50 * p) % 256;
                    host::SetSample(host.document, x, y, p, depth == 8 ? v : v * 128);
                }
        const host::Document source = host.document;
        ResultCode exported = -1;
        int32_t otherWord = 0;
        gInDialog = [&](FilterGlobals* g) {
            g->previewBox = Rect16{0, 0, 200, 200};
            Word(g, kWordOutputTarget) = kTargetPreview;
            RequestPreviewImage(g, 3);
            // A sized export (mode 6 at the plug-in's word) would take words 94 and 95; 132 is not the word.
            Word(g, 132) = 6;
            Word(g, 94) = Word(g, 95) = 10;
            FileSpec target = {};
            StrCopy(target.path, path.c_str(), kPathCapacity);
            exported = ExportPsd(g, &target, RenderExportLayer);
            otherWord = Word(g, 132);
        };
        ASSERT_EQ(host::RunFilter(host).result, 0);
        EXPECT_EQ(exported, kResultOk);
        EXPECT_EQ(otherWord, 6);
        test::ExpectPsdHoldsImage(path, source);
        EXPECT_EQ(host::LiveBufferCount(host), 0);
    }
}

}  // namespace
}  // namespace qf
