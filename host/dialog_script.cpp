/*
 * Turns script text into a list of dialog steps, or fails with a message in *error. Steps are
 * split on ';' and trimmed of spaces and tabs. The first word of each step is looked up in a fixed
 * table that gives the step's kind and the form of its argument, and the argument is then checked
 * against that form. Parsing stops at the first bad step. Empty steps such as those in "click
 * 5;;ok" are skipped, but a script with no steps at all fails.
 */
#include "host/dialog_script.h"

#include <cstdlib>

namespace qf::host {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Accepts one to five decimal digits with no sign, and the five-digit cap keeps v within int32_t.
// *id is written before the range test, so "70000" stores 70000 and still returns false.
bool ParseId(std::string_view text, int32_t* id) {
    if (text.empty() || text.size() > 5) return false;
    int32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *id = v;
    return v <= 65535;
}

}  // namespace

bool ParseDialogScript(std::string_view text, DialogScript* out, std::string* error) {
    // Cleared first, so after a failure out holds the steps parsed before the bad one.
    out->clear();
    while (!text.empty()) {
        const size_t end = text.find(';');
        const std::string_view step = Trim(text.substr(0, end));
        // A step with no ';' after it is the last one, so the remaining text becomes empty and the
        // loop ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (step.empty()) continue;
        const size_t space = step.find(' ');
        const std::string_view word = step.substr(0, space);
        // Only a space separates the word from its argument. "click\t5" has no space, so its whole
        // text becomes the word, which the table does not know.
        const std::string_view argument = space == std::string_view::npos ? "" : Trim(step.substr(space + 1));
        struct Word {
            const char* name;
            DialogStep::Kind kind;
            enum { kNone, kId, kIdEntry, kText, kOptionalText } argument;
        };
        static constexpr Word kWords[] = {
            {"click", DialogStep::kClick, Word::kId},       {"rclick", DialogStep::kRightClick, Word::kId},
            {"ctrlclick", DialogStep::kCtrlClick, Word::kId}, {"pick", DialogStep::kPick, Word::kIdEntry},
            {"file", DialogStep::kFile, Word::kText},
            {"wait", DialogStep::kWait, Word::kNone},       {"stop", DialogStep::kStop, Word::kNone},
            {"alert", DialogStep::kAlert, Word::kOptionalText},
            {"shot", DialogStep::kShot, Word::kText},
            {"ok", DialogStep::kOk, Word::kNone},           {"cancel", DialogStep::kCancel, Word::kNone},
        };
        const Word* found = nullptr;
        // There is no break, but the names are all different, so at most one entry matches.
        for (const Word& w : kWords)
            if (word == w.name) found = &w;
        if (found == nullptr) {
            *error = "unknown dialog step \"" + std::string(word) + "\"";
            return false;
        }
        DialogStep parsed;
        parsed.kind = found->kind;
        const size_t gap = argument.find(' ');
        // For pick, "pick 12 3" gives a gap at 2, id 12 and entry 3. "pick 12 0" fails because
        // entries count from 1, and "pick 12" fails because it has no gap. An optional text always
        // passes.
        const bool ok = found->argument == Word::kNone   ? argument.empty()
                        : found->argument == Word::kId   ? ParseId(argument, &parsed.id)
                        : found->argument == Word::kIdEntry
                            ? gap != std::string_view::npos && ParseId(argument.substr(0, gap), &parsed.id) &&
                                  ParseId(Trim(argument.substr(gap + 1)), &parsed.entry) && parsed.entry >= 1
                        : found->argument == Word::kText ? !argument.empty()
                                                         : true;
        if (!ok) {
            *error = "dialog step \"" + std::string(step) + "\" needs " +
                     (found->argument == Word::kNone      ? "no argument"
                      : found->argument == Word::kId      ? "a control id"
                      : found->argument == Word::kIdEntry ? "a list's id and an entry from 1"
                                                          : "a path");
            return false;
        }
        // Only path and alert steps keep their argument. "alert" given with no argument keeps an
        // empty text.
        if (found->argument == Word::kText || found->argument == Word::kOptionalText) parsed.text = std::string(argument);
        out->push_back(std::move(parsed));
    }
    if (out->empty()) {
        *error = "the dialog script has no steps";
        return false;
    }
    return true;
}

}  // namespace qf::host
