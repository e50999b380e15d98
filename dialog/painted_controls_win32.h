// The painted controls (win32 only): drawing each kind over its invisible placeholder, and the drags that
// follow the mouse while a control is pressed.
#pragma once

#include <windows.h>

#include <cstdint>

#include "ground/filter_definition.h"

namespace qf {

void DrawControl(int32_t id, HWND dialog, FilterGlobals* g);
void DrawAllControls(HWND dialog, FilterGlobals* g);

void DrawSlider(HWND dialog, int32_t id, FilterGlobals* g);
void DrawAngleDial(HWND dialog, int32_t id, int16_t degrees, FilterGlobals* g);
void DrawLightBall(HWND dialog, int32_t id, const float vector[3], FilterGlobals* g);
void DrawLevelBar(HWND dialog, int32_t id, int32_t value);
void DrawToggle(HWND dialog, int32_t id, int32_t value);
void DrawBitmapControl(HWND dialog, int32_t id, int32_t value, int32_t kind, int32_t bitmap, FilterGlobals* g);
void DrawMemoryDot(HWND dialog, int32_t id, int32_t value, FilterGlobals* g);

// Drag steps, each after the pointer moved while the control is pressed.
void DragSlider(HWND dialog, FilterGlobals* g, int32_t x, int32_t y, int32_t id);
void DragAngleDial(HWND dialog, FilterGlobals* g, int32_t x, int32_t y, int32_t id);
void DragLightBall(HWND dialog, FilterGlobals* g, int32_t x, int32_t y, int32_t id);
// The pressed look follows whether the pointer is inside the pressed control.
void TrackPressedLook(HWND dialog, FilterGlobals* g, int32_t x, int32_t y, int32_t id);

// WM_DRAWITEM: true when the framework drew the item (a colour swatch).
bool OnDrawItem(HWND dialog, int32_t id, const DRAWITEMSTRUCT& item, FilterGlobals* g);
// A click on a colour swatch asks for a colour; only a chosen colour changes the swatch.
void AskColorForSwatch(FilterGlobals* g, HWND dialog, int32_t id, bool* changed);

}  // namespace qf
