// The emboss render in the dialog's place: a test fixture that runs the framework's own selectors through the
// test host, renders previews as the dialog does and the final render as a host does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "filters/emboss/emboss_definition.h"
#include "filters/emboss/emboss_parameters.h"
#include "filters/emboss/emboss_render.h"
#include "ground/parameters.h"
#include "ground/rects.h"
#include "host/cli_support.h"
#include "host/host.h"
#include "run/dispatch.h"
#include "run/lifecycle.h"
#include "run/render_plumbing.h"

namespace qf {

// The words of the renders compared here: melt, creasing and unsparkle all at work.
inline const std::pair<int32_t, int32_t> kWords[] = {{117, 45}, {118, 60}, {119, 70}, {120, 5},
                                              {121, 1},  {124, 120}, {125, 6}, {52, 12}};

inline host::Descriptor WordsDescriptor() {
    return {host::IntegerItem(FourCC("0000"), 45), host::IntegerItem(FourCC("0001"), 60),
            host::IntegerItem(FourCC("0002"), 70), host::EnumeratedItem(FourCC("BCky"), FourCC("BCty"), FourCC("BC05")),
            host::BooleanItem(FourCC("0004"), true), host::IntegerItem(FourCC("0005"), 120),
            host::EnumeratedItem(FourCC("GLUE"), FourCC("GLty"), FourCC("GL12")), host::IntegerItem(FourCC("0006"), 6)};
}

class EmbossInTheDialogsPlace : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseEntryPoint(host, DispatchSelector);
        std::string error;
        ASSERT_TRUE(host::ReadImageFile(std::string(QF_TEST_DATA_DIR) + "/sample.png", &host.document, &error))
            << error;
        source = host.document;
    }
    void TearDown() override { host::ClosePlugin(host); }

    FilterGlobals* Globals() {
        const intptr_t slot = host::DataSlot(host);
        return slot ? *reinterpret_cast<FilterGlobals**>(slot) : nullptr;
    }
    // The final render of the words, as the host runs it.
    host::Document FinalRender() {
        host.document = source;
        host.inputDescriptor = WordsDescriptor();
        EXPECT_EQ(host::RunFilter(host).result, 0);
        host.inputDescriptor.reset();
        return host.document;
    }
    // Runs code inside a run begun as Start begins it, with the words set; the run ends afterwards.
    void InARun(const std::function<void(FilterGlobals*)>& code) {
        host.document = source;
        ASSERT_EQ(host::CallSelector(host, kSelectorPrepare), 0);
        FilterGlobals* g = Globals();
        ASSERT_NE(g, nullptr);
        g->result = &result;
        result = 0;
        host::RunAsPlugin(host, [&] {
            ASSERT_TRUE(AllocateWorkBuffers(g));
            BeginRun(g);
            SetFilterDefaults(g);
            for (auto [word, value] : kWords) Word(g, word) = value;
            code(g);
            EndRun(g);
        });
        EXPECT_EQ(host::LiveBufferCount(host), 0);
    }
    // The dialog's preview of the area at (x, y), width x height preview pixels, at a zoom.
    void Preview(FilterGlobals* g, int32_t x, int32_t y, int32_t width, int32_t height, int32_t zoom) {
        g->previewBox = Rect16{0, 0, int16_t(height), int16_t(width)};
        Word(g, kWordPreviewOffsetX) = x;
        Word(g, kWordPreviewOffsetY) = y;
        Word(g, kWordOutputTarget) = kTargetPreview;
        RequestPreviewImage(g, zoom);
        RenderPreview(g);
    }

    host::Host host;
    host::Document source;
    int16_t result = 0;
};

}  // namespace qf
