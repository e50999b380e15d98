#include "ground/parameters.h"

#include <array>

#include "ground/descriptor.h"
#include "ground/filter_definition.h"
#include "util/strings.h"

namespace qf {

namespace {

constexpr OSErr kMissingParameter = -1715;

// The zero-ended key list of the table's scripted rows, in row order.
std::array<uint32_t, kMaxScriptedKeys + 1> KeyList(const ParameterTable& table) {
    std::array<uint32_t, kMaxScriptedKeys + 1> keys{};
    int32_t n = 0;
    for (const ParameterRow& row : table.rows)
        if (row.key != 0 && n < kMaxScriptedKeys) keys[size_t(n++)] = row.key;
    return keys;
}

void ReadValue(ReadDescriptorProcs* procs, PIReadDescriptor token, const ParameterTable& table, const ParameterRow& row,
               int32_t* word) {
    const bool limit = table.readPolicy == ReadPolicy::LimitToRanges;
    switch (row.script) {
        case ScriptKind::Integer: {
            int32_t value = 0;
            if (procs->getIntegerProc(token, &value) == 0) *word = limit ? LimitedToRow(row, value) : value;
            break;
        }
        case ScriptKind::Boolean: {
            Boolean value = 0;
            if (procs->getBooleanProc(token, &value) == 0) *word = value ? 1 : 0;
            break;
        }
        case ScriptKind::Enumerated: {
            // An item of another type, or a code outside the list, keeps the word: a value without a code
            // could be neither rendered as meant nor recorded for a replay.
            uint32_t code = 0;
            int32_t value = 0;
            if (procs->getEnumeratedProc(token, &code) == 0 &&
                EnumCodeToValue(table.enumerations, row.termType, code, &value))
                *word = value;
            break;
        }
        case ScriptKind::NotScripted: break;
    }
}

}  // namespace

void WriteDefaultParameters(FilterGlobals* g, const ParameterTable& table) {
    int32_t* w = Parameters(g)->words;
    for (const ParameterRow& row : table.rows) w[row.word] = row.factory;
    for (const WordValue& fixed : table.fixedDefaults) w[fixed.word] = fixed.value;
}

void LimitParameters(FilterGlobals* g, const ParameterTable& table) {
    int32_t* w = Parameters(g)->words;
    for (const ParameterRow& row : table.rows) w[row.word] = LimitedToRow(row, w[row.word]);
}

uint8_t ReadDescriptorParameters(FilterGlobals* g, const ParameterTable& table) {
    if (IsPsp8Or9Host(g)) return 0;
    if (!DescriptorProcsUsable(g)) return 1;
    ReadDescriptorProcs* procs = g->host->descriptorParameters->readDescriptorProcs;
    // The host keeps a pointer to the list while the reader is open and may mark the keys it found.
    std::array<uint32_t, kMaxScriptedKeys + 1> keys = KeyList(table);
    if (PIReadDescriptor token = OpenReadDescriptor(g, keys.data())) {
        SetFilterDefaults(g);
        int32_t* w = Parameters(g)->words;
        uint32_t key = 0, type = 0;
        int32_t flags = 0;
        while (procs->getKeyProc(token, &key, &type, &flags)) {
            if (const ParameterRow* row = RowOfKey(table.rows, key)) ReadValue(procs, token, table, *row, &w[row->word]);
        }
        const OSErr closed = CloseReadDescriptor(g, token);
        if (closed != 0 && closed != kMissingParameter) Result(g) = closed;
    }
    Word(g, kWordShowDialog) = DialogRequested(g) ? 1 : 0;
    return uint8_t(Word(g, kWordShowDialog));
}

void WriteDescriptorParameters(FilterGlobals* g, const ParameterTable& table, PIWriteDescriptor token) {
    if (token == nullptr) return;
    WriteDescriptorProcs* procs = g->host->descriptorParameters->writeDescriptorProcs;
    const int32_t* w = Parameters(g)->words;
    for (const ParameterRow& row : table.rows) {
        const int32_t value = w[row.word];
        switch (row.script) {
            case ScriptKind::Integer: procs->putIntegerProc(token, row.key, value); break;
            case ScriptKind::Boolean: procs->putBooleanProc(token, row.key, Boolean(value & 0xFF)); break;
            case ScriptKind::Enumerated: {
                uint32_t code = 0;
                ValueToEnumCode(table.enumerations, value, row.termType, &code);
                // A word outside its list has no code a host could replay: its factory value is recorded. The
                // glue is the one such word the readers leave (a settings file's unknown glue reads as 0), and
                // the glue step renders it as that very value, "normal".
                if (code == kNoEnumCode) ValueToEnumCode(table.enumerations, row.factory, row.termType, &code);
                procs->putEnumeratedProc(token, row.key, row.termType, code);
                break;
            }
            case ScriptKind::NotScripted: break;
        }
    }
}

void SetFilterDefaults(FilterGlobals* g) {
    const PluginConfiguration& plugin = ThisPlugin();
    if (plugin.parameters == nullptr) return;
    WriteDefaultParameters(g, *plugin.parameters);
    if (plugin.SetExtraDefaults) plugin.SetExtraDefaults(Parameters(g));
}

uint8_t ReadFilterDescriptor(FilterGlobals* g) {
    const PluginConfiguration& plugin = ThisPlugin();
    if (plugin.parameters == nullptr) return 0;
    const uint8_t showDialog = ReadDescriptorParameters(g, *plugin.parameters);
    if (plugin.ParametersRead) plugin.ParametersRead(Parameters(g));
    return showDialog;
}

void WriteFilterDescriptor(FilterGlobals* g, PIWriteDescriptor token) {
    if (ThisPlugin().parameters != nullptr) WriteDescriptorParameters(g, *ThisPlugin().parameters, token);
}

void NameRandomSettings(FilterGlobals* g) {
    char* name = Parameters(g)->settingsName;
    StrCopy(name, "random settings", kPathCapacity);
    StrAppend(name, ThisPlugin().settingsExtension, kPathCapacity);
}

}  // namespace qf
