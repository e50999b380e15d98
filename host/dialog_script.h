// Scripts of what a user does in a plug-in's dialogs, run by the dialog driver one step at a time inside the
// plug-in's own message loop (win64; natively no dialog opens). Steps, separated by ';':
//   click ID       presses the main dialog's button ID (its command arrives as a real click's does)
//   rclick ID      a right-button press and release on the main dialog's item ID
//   ctrlclick ID   a left-button press and release with the ctrl key on item ID
//   pick ID N      chooses the Nth entry (from 1) of the main dialog's list ID
//   file PATH      answers the open or save dialog that is showing with PATH (made absolute), and confirms
//                  the replacement of an existing file; PATH runs to the end of the step
//   wait           waits until the main dialog takes input again (every window it opened has closed)
//   stop           presses the stop button of the export progress window once its export has begun
//   alert [TEXT]   closes the alert that shows, whose texts must contain TEXT when given
//   shot PNG       writes a picture of the window that is showing (the main dialog or one it opened)
//   ok, cancel     ends the main dialog
// Any other alert that appears is reported with its texts, closed, and fails the script.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qf::host {

struct DialogStep {
    enum Kind { kClick, kRightClick, kCtrlClick, kPick, kFile, kWait, kStop, kAlert, kShot, kOk, kCancel } kind = kOk;
    int32_t id = 0;
    int32_t entry = 0;  // of pick
    std::string text;  // the path of file and shot, the text of alert
};
using DialogScript = std::vector<DialogStep>;

// False with a message for an unknown step, a missing or malformed argument, or an empty script.
bool ParseDialogScript(std::string_view text, DialogScript* out, std::string* error);

// A dialog driver (HostOptions::dialogDriver) that runs the script; report receives what went wrong (an
// alert's text, a step that waited too long, a picture not written). A script that cannot go on cancels the
// dialog. *failed (may be null) is set when anything was reported.
std::function<bool(void*, int32_t)> DialogScriptDriver(DialogScript script,
                                                       std::function<void(const std::string&)> report,
                                                       bool* failed);

}  // namespace qf::host
