// A check every filter's dialog hooks share: each painted control of the control table has room in its layout
// rectangle for what is drawn in it, and each slider a range, so no drawing or drag divides by zero or leaves
// its item.
#pragma once

#include <gtest/gtest.h>

#include "dialog/control_geometry.h"
#include "dialog/controls.h"
#include "shell/filter_definition.h"

namespace qf::test {

inline void ExpectEveryPaintedControlFits(void (*table)(int16_t, ControlTableEntry*),
                                          void (*layout)(int32_t, ClientRect*), int32_t width, int32_t height) {
    for (int32_t id = 0; id < kControlCount; ++id) {
        ControlTableEntry e;
        table(int16_t(id), &e);
        if (e.kind == kKindNone) continue;
        SCOPED_TRACE(id);
        ClientRect r;
        layout(id, &r);
        EXPECT_GT(r.right, r.left);
        EXPECT_GT(r.bottom, r.top);
        ASSERT_TRUE(r.right <= width && r.bottom <= height && r.left >= 0 && r.top >= 0);
        switch (GetControlKind(id)) {
            case kKindSlider: {
                EXPECT_GT(e.maximum, e.minimum);
                EXPECT_GE(r.right - r.left, 15);  // a 14-pixel thumb and its travel
                EXPECT_GE(r.bottom - r.top, 11);
                const ClientPoint end = SliderThumbOrigin(r, e.maximum, e.minimum, e.maximum);
                EXPECT_LE(end.x + 14, r.right);
                break;
            }
            case kKindAngleDial:
                EXPECT_GE(r.right - r.left, 54);
                EXPECT_GE(r.bottom - r.top, 54);
                break;
            case kKindMemoryDot:
                EXPECT_GE(r.right - r.left, 12);
                EXPECT_GE(r.bottom - r.top, 12);
                break;
            case kKindBigDot:
                EXPECT_GE(r.right - r.left, 96);
                EXPECT_GE(r.bottom - r.top, 96);
                break;
            default: break;
        }
    }
}

}  // namespace qf::test
