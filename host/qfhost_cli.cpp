// The qfhost command line: applies a filter plug-in to an image file the way a recorded action replays it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "host/cli_files.h"
#include "host/cli_support.h"
#include "host/dialog_script.h"
#include "host/host.h"

namespace qf::host {
namespace {

// Exit codes: 0 on success; 1 when the plug-in fails, its dialog script does not complete, or
// `keys` finds no terminology; 2 for bad arguments and for any failure of the host's own reading,
// writing, memory or flushing.
constexpr int kExitOk = 0;
constexpr int kExitPluginFailed = 1;
constexpr int kExitUsage = 2;

// The name is used in the failure message, so a code outside the five listed still reads as a
// sentence ("at a selector").
const char* SelectorName(int16_t selector) {
    switch (selector) {
        case kSelectorParameters: return "Parameters";
        case kSelectorPrepare: return "Prepare";
        case kSelectorStart: return "Start";
        case kSelectorContinue: return "Continue";
        case kSelectorFinish: return "Finish";
        default: return "a selector";
    }
}

// Printed to stderr for a usage error and to stdout for an explicit help request.
constexpr const char* kUsage =
    "usage: qfhost apply PLUGIN IN OUT [KEY=VALUE ...] [--descriptor FILE] [--out-descriptor FILE]\n"
    "                    [--aete FILE] [--dialog [--screenshot PNG | --drive SCRIPT]]\n"
    "       qfhost keys PLUGIN [--aete FILE]\n"
    "       qfhost --help\n"
    "  apply: runs the plug-in on IN as a recorded step replays it and writes OUT\n"
    "  IN, OUT: PNG (8 or 16 bits) or PFM (32-bit float); grey or RGB by the file\n"
    "  KEY=VALUE: a four-character scripting key and an integer, a real, true/false or an enumeration\n"
    "             code, checked against the plug-in's terminology (its aete resource, or --aete FILE)\n"
    "  --dialog: the plug-in's dialog opens (win64); --screenshot writes a picture of it once it has\n"
    "            drawn its preview, then presses its OK button; --drive runs the steps of SCRIPT\n"
    "            in it, separated by ';': click ID, rclick ID, ctrlclick ID, pick ID N, file PATH,\n"
    "            wait, stop, alert [TEXT], shot PNG, ok, cancel\n"
    "  keys: lists the keys of the plug-in's terminology: each key's code, name and type, and the codes\n"
    "        and names of an enumeration\n";

// Returns kExitUsage so that every parser can end with `return Usage();`.
int Usage() {
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

// Every line the host prints: bytes that came from files, the plug-in or the command line may be
// anything, so none reaches the terminal raw.
void Say(const std::string& text) { std::fprintf(stderr, "qfhost: %s\n", Printable(text, 4096).c_str()); }

// A later item replaces the first existing item with the same key in place, keeping its position;
// a new key is appended. For example, a descriptor file giving 'Amnt'=5 followed by the pair
// Amnt=7 leaves one 'Amnt' item, holding 7.
void Merge(Descriptor& d, const DescriptorItem& item) {
    for (DescriptorItem& existing : d) {
        if (existing.key == item.key) {
            existing = item;
            return;
        }
    }
    d.push_back(item);
}

// Waits until the dialog has opened and drawn its preview, writes its picture and presses its OK button; a
// picture that cannot be taken or written is reported.
std::function<bool(void*, int32_t)> ScreenshotDriver(const std::string& path) {
    // Calls with a tick below 8 only return true, which gives the dialog time to draw its preview;
    // the first call at or past 8 takes the picture.
    constexpr int32_t kSettleTicks = 8;
    return [path](void* dialog, int32_t tick) {
        if (tick < kSettleTicks) return true;
        CapturedImage picture;
        std::string error;
        // A failed capture is only reported: the OK button is still pressed below, so the dialog
        // always closes.
        if (!CaptureWindow(dialog, &picture)) {
            Say("the dialog's picture cannot be taken");
        } else {
            // Nothing may leave this call by an exception: it runs inside the plug-in's dialog.
            try {
                // The captured RGB bytes become an 8-bit, three-channel document, so
                // WriteImageFile treats the picture like any output image.
                Document doc = MakeDocument(picture.width, picture.height, 3, 8);
                doc.pixels = picture.rgb;
                if (!WriteImageFile(path, doc, &error)) Say(error);
            } catch (const std::bad_alloc&) {
                Say(PrintablePath(path) + ": not enough memory to write the dialog's picture");
            }
        }
        // Returning false after pressing OK ends the driver's work whether or not the picture was
        // written.
        PressOkButton(dialog);
        return false;
    };
}

// The plug-in's terminology: from --aete FILE, else from the module. False with the message said.
bool ReadTerminology(const std::string& pluginPath, const std::string& aetePath, Aete* aete, bool* have) {
    // An --aete file, when given, replaces the module's resource entirely. Empty bytes are not an
    // error: *have is false and the result true.
    std::vector<uint8_t> bytes;
    std::string error;
    if (!aetePath.empty() && !ReadInputFile(aetePath, kAeteFileLimit, &bytes, &error)) {
        Say(error);
        return false;
    }
    if (aetePath.empty()) bytes = ReadAeteResource(pluginPath);
    *have = !bytes.empty();
    // Only present bytes are parsed; the message names the source that was malformed.
    if (*have && !ParseAete(bytes.data(), bytes.size(), aete)) {
        Say(aetePath.empty() ? "the plug-in's aete resource is malformed" : aetePath + ": not a well-formed aete resource");
        return false;
    }
    return true;
}

// The keys the terminology types as integers that the plug-in records as true/false, learnt as a host learns
// them: from what the plug-in records, here after a run over an empty selection, which renders and changes
// nothing.
bool ReadRecordedBooleans(const std::string& pluginPath, std::vector<uint32_t>* keys, std::string* error) {
    // A separate Host is opened only for this probe. Its 1x1 RGB document and all-zero filterRect
    // make an empty selection, and it runs unattended with an empty descriptor. RunFilter's result
    // is not checked: only the items the plug-in recorded with type 'bool' matter. False comes
    // only from OpenPlugin.
    Host probe;
    if (!OpenPlugin(probe, pluginPath, error)) return false;
    probe.document = MakeDocument(1, 1, 3, 8);
    probe.options.filterRect = Rect16{0, 0, 0, 0};
    SetUpUnattended(probe, {});
    RunFilter(probe);
    for (const DescriptorItem& item : probe.recordedDescriptor.value_or(Descriptor{})) {
        if (item.type == FourCC("bool")) keys->push_back(item.key);
    }
    return true;
}

// True only when the text after the first '=' is exactly "true" or "false". "Key=TRUE" and text
// with no '=' give false.
bool GivesTrueOrFalse(const std::string& pair) {
    const size_t at = pair.find('=');
    return at != std::string::npos && (pair.compare(at + 1, std::string::npos, "true") == 0 ||
                                       pair.compare(at + 1, std::string::npos, "false") == 0);
}

// argv[1] is "keys", so parsing starts at 2. Exactly one plug-in path is accepted. A second path,
// any other "--" option, or "--aete" as the last argument all end in usage.
int Keys(int argc, char** argv) {
    std::string pluginPath, aetePath;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--aete" && i + 1 < argc) {
            aetePath = argv[++i];
        } else if (arg.rfind("--", 0) == 0 || !pluginPath.empty()) {
            return Usage();
        } else {
            pluginPath = arg;
        }
    }
    if (pluginPath.empty()) return Usage();
    Aete aete;
    bool have = false;
    if (!ReadTerminology(pluginPath, aetePath, &aete, &have)) return kExitUsage;
    // Without --aete, an empty result comes both from a module with no resource and from a module
    // that cannot be loaded. Opening the plug-in separates the two: a bad path exits 2, and a real
    // module without terminology exits 1.
    if (!have) {
        // Only a module that can be opened has no terminology; anything else is the wrong path.
        Host host;
        std::string error;
        if (aetePath.empty() && !OpenPlugin(host, pluginPath, &error)) {
            Say(error);
            return kExitUsage;
        }
        Say(pluginPath + " carries no scripting terminology (--aete FILE supplies it)");
        return kExitPluginFailed;
    }
    std::fputs(DescribeKeys(aete).c_str(), stdout);
    // A failed flush (for example, a closed pipe) turns the listing into exit 2.
    return std::fflush(stdout) == 0 ? kExitOk : kExitUsage;
}

// The first three non-option arguments are PLUGIN, IN and OUT; every later one is a KEY=VALUE
// pair. Options may appear anywhere. The value lambda consumes the next argument and fails when
// the option is last.
int Apply(int argc, char** argv) {
    std::vector<std::string> positional, pairs;
    std::string error;
    std::string descriptorIn, descriptorOut, aetePath, screenshotPath, scriptText;
    bool dialog = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        if (arg == "--dialog") {
            dialog = true;
        } else if (arg == "--descriptor") {
            if (!value(&descriptorIn)) return Usage();
        } else if (arg == "--out-descriptor") {
            if (!value(&descriptorOut)) return Usage();
        } else if (arg == "--aete") {
            if (!value(&aetePath)) return Usage();
        } else if (arg == "--screenshot") {
            if (!value(&screenshotPath)) return Usage();
        } else if (arg == "--drive") {
            if (!value(&scriptText)) return Usage();
        } else if (arg.rfind("--", 0) == 0) {
            return Usage();
        } else if (positional.size() < 3) {
            positional.push_back(arg);
        } else {
            pairs.push_back(arg);
        }
    }
    // Exactly three positionals are required. --screenshot and --drive each need --dialog, and
    // they exclude each other.
    if (positional.size() != 3 || ((!screenshotPath.empty() || !scriptText.empty()) && !dialog) ||
        (!screenshotPath.empty() && !scriptText.empty()))
        return Usage();
    // The script is parsed before anything is loaded, so a syntax error exits 2 without touching
    // the plug-in.
    DialogScript script;
    if (!scriptText.empty() && !ParseDialogScript(scriptText, &script, &error)) {
        Say(error);
        return kExitUsage;
    }
    const std::string& pluginPath = positional[0];

    // The plug-in's terminology types each key, as a real host learns it.
    Aete aete;
    bool haveAete = false;
    if (!ReadTerminology(pluginPath, aetePath, &aete, &haveAete)) return kExitUsage;
    // Without terminology, the keys are still applied; the parsers below receive nullptr instead
    // of the aete.
    if (!haveAete && (!pairs.empty() || !descriptorIn.empty())) {
        Say("note: " + pluginPath +
            " carries no scripting terminology, so keys and values go unchecked (--aete FILE supplies it)");
    }

    // The extra probe run happens only when there is terminology and either a descriptor file or a
    // true/false value. Its keys are stored in aete.recordedBooleans, which the parsers below
    // receive.
    if (haveAete && (!descriptorIn.empty() || std::any_of(pairs.begin(), pairs.end(), GivesTrueOrFalse)) &&
        !ReadRecordedBooleans(pluginPath, &aete.recordedBooleans, &error)) {
        Say(error);
        return kExitUsage;
    }

    Descriptor descriptor;
    if (!descriptorIn.empty() && !ReadDescriptorFile(descriptorIn, haveAete ? &aete : nullptr, &descriptor, &error)) {
        Say(error);
        return kExitUsage;
    }
    // Pairs are merged after the descriptor file, so a command-line key overrides the file's value
    // for that key, and a later pair overrides an earlier one.
    for (const std::string& pair : pairs) {
        DescriptorItem item;
        if (!ParseKeyValue(pair, haveAete ? &aete : nullptr, &item, &error)) {
            Say(error);
            return kExitUsage;
        }
        Merge(descriptor, item);
    }

    Host host;
    bool scriptFailed = false;
    if (!ReadImageFile(positional[1], &host.document, &error)) {
        Say(error);
        return kExitUsage;
    }
    // The command-line setup comes first, so the dialog or unattended settings below are applied
    // on top of it.
    SetUpAsCommandLine(host);
    if (dialog) {
        // The dialog is asked for, and a replayed step that shows its dialog starts from the descriptor.
        host.options.callParameters = true;
        host.options.playInfo = kPlayDialogDisplay;
        // An empty descriptor is still passed when a --descriptor file was named, even if that
        // file held no items.
        if (!descriptor.empty() || !descriptorIn.empty()) host.inputDescriptor = descriptor;
        if (!screenshotPath.empty()) host.options.dialogDriver = ScreenshotDriver(screenshotPath);
        // The check on arguments above guarantees that at most one of the two drivers is set.
        if (!script.empty()) host.options.dialogDriver = DialogScriptDriver(script, Say, &scriptFailed);
    } else {
        SetUpUnattended(host, descriptor);
    }
    if (!OpenPlugin(host, pluginPath, &error)) {
        Say(error);
        return kExitUsage;
    }
    // The host's own memory for the image (its copy of the input, deliveries, writing) may run out with the
    // picture read: that is said as for reading, and no output is written.
    auto outOfMemory = [&] {
        Say(NotEnoughMemory(positional[1], host.document));
        return kExitUsage;
    };
    // A bad_alloc from the run is reported as the host running out of memory for the input, and
    // nothing is written.
    RunResult run;
    try {
        run = RunFilter(host);
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
    // Shown dialogs and protocol violations are reported before the outcome checks, so they appear
    // even when the run failed.
    for (const SeenDialog& d : host.recording.dialogs) {
        std::string texts;
        for (const std::string& t : d.texts) texts += " | " + t;
        Say("the plug-in showed \"" + d.title + "\"" + texts);
    }
    for (const std::string& v : host.recording.violations) Say("protocol: " + v);
    // The host's own memory shortage takes precedence over a script failure or the plug-in's
    // result.
    if (host.recording.hostOutOfMemory) return outOfMemory();
    if (scriptFailed) {
        Say("the dialog script did not complete");
        return kExitPluginFailed;
    }
    // When the cap was reached, that message is given instead of the result code.
    if (run.result != 0 || run.capReached) {
        if (run.capReached) {
            Say(pluginPath + " never finished asking for data");
        } else {
            Say(pluginPath + " answered result " + std::to_string(run.result) + " at " +
                SelectorName(run.failedSelector));
        }
        if (!host.recording.errorString.empty()) {
            Say("the plug-in says: " + host.recording.errorString);
        }
        return kExitPluginFailed;
    }
    // OUT is written only after a clean run. The descriptor is written only after the image, so a
    // failed image write leaves no descriptor file.
    bool written = false;
    try {
        written = WriteImageFile(positional[2], host.document, &error);
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
    if (!written) {
        Say(error);
        return kExitUsage;
    }
    if (!descriptorOut.empty()) {
        // A plug-in that recorded nothing yields an empty descriptor file.
        const Descriptor recorded = host.recordedDescriptor.value_or(Descriptor{});
        if (!WriteDescriptorFile(descriptorOut, recorded, &error)) {
            Say(error);
            return kExitUsage;
        }
    }
    return kExitOk;
}

}  // namespace

// Help is recognised only as the sole argument and goes to stdout with exit 0. "apply" and "keys"
// dispatch with the full argv; anything else is a usage error.
int QfhostMain(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
                      std::strcmp(argv[1], "help") == 0)) {
        std::fputs(kUsage, stdout);
        return std::fflush(stdout) == 0 ? kExitOk : kExitUsage;
    }
    if (argc >= 2 && std::strcmp(argv[1], "apply") == 0) return Apply(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "keys") == 0) return Keys(argc, argv);
    return Usage();
}

}  // namespace qf::host
