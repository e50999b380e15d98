// Alert boxes: dialog templates of the plug-in whose items 99, 100 and 101 may hold the markers "^0" to
// "^3", replaced by four module-wide substitution texts when the alert opens.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qf {

constexpr int kAlertStringCount = 4;
constexpr int kAlertStringCapacity = 256;  // 255 characters and the terminator
constexpr int kAlertTextCapacity = 1500;   // an alert item's text, expanded
constexpr int kAlertFailed = -1;           // RunAlert's answer when no window could be shown

struct AlertStrings {
    char text[kAlertStringCount][kAlertStringCapacity];
};

// Copies the four texts into "^0".."^3" (null as empty), each cut at 255 characters.
void SetAlertStrings(const char* t0, const char* t1, const char* t2, const char* t3);
const AlertStrings& CurrentAlertStrings();

// Replaces each "^n" (n 0..3) whose text is not empty by that text, in one pass: scanning resumes behind
// the inserted text, so a marker inside a substitution stays as it is. Every other caret stays. The result
// is cut to capacity - 1 characters; answers false when it had to be cut.
bool ExpandAlertText(char* buffer, size_t capacity, const AlertStrings& strings);

// Runs the named alert template of the plug-in modally over owner (none: no owner) and answers the id of
// the button that ended it, or kAlertFailed when the plug-in has no such template or no window could be
// made; then nothing is shown.
int32_t RunAlert(const char* templateName, void* owner = nullptr);

// The host lacks the advance-state callback.
void ShowRefusal2();
// Image mode 7; the plug-ins hold no such template, so nothing is shown.
void ShowRefusal3();
void ShowRefusal1();
void ShowNotEnoughMemory();

}  // namespace qf
