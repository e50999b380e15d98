// Writes one plug-in's binary PiPL, aete and filter dialog template from its description, and draws its pictures:
//   qf_resgen <plug-in folder name> <output folder>   ->   <output folder>/pipl.bin, aete.bin, dialog.bin, *.bmp,
//   icon.ico, art/* (its dialog's own art), and aete.inc (the aete bytes as C array elements, which native
//   modules carry as data)
// Built for the build machine in both builds; the cross build compiles it with the host compiler.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "plugin_art_list.h"
#include "plugin_list.h"
#include "resources/common/plugin_art.h"
#include "resources/common/resource_description.h"
#include "tools/plugin_descriptions.h"

namespace {

using qf::res::PluginDescription;

struct ByteWriter {
    std::vector<uint8_t> bytes;
    bool failed = false;

    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) {
        U8(uint8_t(v));
        U8(uint8_t(v >> 8));
    }
    void U32(uint32_t v) {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    // Four-character codes go out as little-endian words, so 'null' becomes "llun".
    void Code(uint32_t v) { U32(v); }
    void Count(std::size_t n) {
        if (n > 0x7FFF) failed = true;
        U16(uint16_t(n));
    }
    void Pascal(std::string_view s) {
        if (s.size() > 255) {
            failed = true;
            return;
        }
        U8(uint8_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    void CString(std::string_view s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        U8(0);
    }
    void PadTo4() {
        while (bytes.size() % 4 != 0) U8(0);
    }
    // A template's text: UTF-16 code units (the texts are ASCII), zero-terminated.
    void WideString(std::string_view s) {
        for (char c : s) U16(uint8_t(c));
        U16(0);
    }
    // A template's name or text given by number.
    void Ordinal(uint16_t n) {
        U16(0xFFFF);
        U16(n);
    }
};

struct Property {
    uint32_t key;
    std::vector<uint8_t> data;
};

// Every length is stored padded: hosts that add the stored length and hosts that round it up then
// both land on the next property.
std::vector<uint8_t> BuildPipl(const PluginDescription& d, bool* ok) {
    using namespace qf::res;
    std::vector<Property> properties;
    auto add = [&](uint32_t key, ByteWriter&& w) {
        w.PadTo4();
        if (w.failed) *ok = false;
        properties.push_back({key, std::move(w.bytes)});
    };
    {
        ByteWriter w;
        w.Code(kFilterKind);
        add(kKeyKind, std::move(w));
    }
    {
        ByteWriter w;
        w.U32(kInterfaceVersion);
        add(kKeyVersion, std::move(w));
    }
    {
        ByteWriter w;
        w.Pascal(std::string(ProductName(d)) + "...");
        add(kKeyName, std::move(w));
    }
    {
        ByteWriter w;
        w.Pascal(kMakerName);
        add(kKeyCategory, std::move(w));
    }
    {
        ByteWriter w;
        w.CString(kEntryPoint);
        add(kKeyEntry64, std::move(w));
    }
    {
        ByteWriter w;
        w.U32(0);
        w.Code(d.table->terminology.eventCode);
        w.Code(d.table->terminology.eventCode);
        w.U16(uint16_t(kTerminologyId));
        w.CString(std::string(kMakerName) + " " + std::string(ProductName(d)));
        add(kKeyTerminology, std::move(w));
    }
    {
        ByteWriter w;
        for (uint8_t b : kModeFlags) w.U8(b);
        add(kKeyModes, std::move(w));
    }
    {
        ByteWriter w;
        w.CString(kEnableRule);
        add(kKeyEnable, std::move(w));
    }
    {
        ByteWriter w;
        for (const FilterCaseInfo& f : d.filterCases) {
            w.U8(f.inputHandling);
            w.U8(f.outputHandling);
            w.U8(f.flags1);
            w.U8(f.flags2);
        }
        add(kKeyFilterCases, std::move(w));
    }

    ByteWriter out;
    out.U16(1);   // reserved word every Windows PiPL starts with
    out.U32(0);   // list version
    out.U32(uint32_t(properties.size()));
    for (const Property& p : properties) {
        out.Code(kVendor);
        out.Code(p.key);
        out.U32(0);
        out.U32(uint32_t(p.data.size()));
        out.bytes.insert(out.bytes.end(), p.data.begin(), p.data.end());
    }
    return out.bytes;
}

std::vector<uint8_t> BuildAete(const PluginDescription& d, bool* ok) {
    using namespace qf::res;
    const qf::TerminologyEvent& t = d.table->terminology;
    ByteWriter w;
    w.U16(1);   // reserved word of the Windows form
    w.U8(1);    // version 1.0
    w.U8(0);
    w.U16(0);   // english
    w.U16(0);   // roman
    w.Count(1);

    w.Pascal(kMakerName);
    w.Pascal(t.suiteDescription);
    w.Code(t.eventCode);
    w.U16(1);   // level
    w.U16(1);   // version

    w.Count(1);
    w.Pascal(t.productName);
    w.Pascal(t.eventDescription);
    w.Code(t.eventCode);
    w.Code(t.eventCode);
    // Empty descriptions: some hosts read the reply and direct types as zero-terminated text.
    w.Code(kReplyType);
    w.Pascal("");
    w.U16(0);
    w.Code(kDirectType);
    w.Pascal("");
    w.U16(kDirectFlags);
    w.Count(TermParameterCount(d));
    for (std::size_t i = 0; i < TermParameterCount(d); ++i) {
        const qf::ParameterRow& p = TermParameter(d, i);
        w.Pascal(p.termName);
        w.Code(p.key);
        w.Code(p.termType);
        w.Pascal(DescriptionOf(p));
        w.U16(FlagsOf(p));
    }

    w.Count(0);   // classes
    w.Count(0);   // comparison operators
    w.Count(d.table->enumerations.size());
    for (const qf::EnumerationList& e : d.table->enumerations) {
        w.Code(e.type);
        w.Count(e.items.size());
        for (const qf::EnumerationItem& item : e.items) {
            w.Pascal(item.name);
            w.Code(item.code);
            w.Pascal(item.name);
        }
    }
    if (w.failed) *ok = false;
    return w.bytes;
}

// The extended dialog template of the filter dialog, one item per row in the rows' order. The items' places in
// dialog units do not matter (a list's is as high as its dropped list): the dialog gives each its place from
// the rows when it opens.
std::vector<uint8_t> BuildDialogTemplate(const PluginDescription& d, bool* ok) {
    using namespace qf::res;
    const qf::DialogDesign& dialog = *d.dialog;
    ByteWriter w;
    w.U16(1);        // version
    w.U16(0xFFFF);   // the extended form
    w.U32(0);        // help id
    w.U32(kDialogExtendedStyle);
    w.U32(kDialogStyle);
    w.Count(dialog.rows.size());
    w.U16(uint16_t(dialog.frame.x));
    w.U16(uint16_t(dialog.frame.y));
    w.U16(uint16_t(dialog.frame.width));
    w.U16(uint16_t(dialog.frame.height));
    w.U16(0);   // no menu
    w.U16(0);   // the system's dialog class
    w.WideString(ProductName(d));
    w.U16(kDialogFontPoints);
    w.U16(0);   // weight
    w.U8(0);    // not italic
    w.U8(1);    // the default character set
    w.WideString(kDialogFont);
    for (const qf::DialogRow& row : dialog.rows) {
        w.PadTo4();
        w.U32(0);   // help id
        w.U32(0);   // extended style
        w.U32(row.item.style);
        const bool list = row.item.itemClass == qf::ItemClass::ComboBox;
        for (uint16_t v : {uint16_t(0), uint16_t(0), uint16_t(8), uint16_t(list ? 100 : 8)}) w.U16(v);
        w.U32(uint32_t(row.id));
        // The system classes by name, as the resource compiler writes them.
        static constexpr std::string_view kClassNames[] = {"BUTTON", "EDIT", "STATIC", "COMBOBOX"};
        w.WideString(kClassNames[size_t(row.item.itemClass)]);
        if (row.picture != 0) w.Ordinal(row.picture);
        else w.WideString(row.text);
        w.U16(0);   // no creation data
    }
    if (w.failed) *ok = false;
    return w.bytes;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    return written && closed;
}

// The bytes as the elements of a C array, for modules that carry them as data instead of a resource.
std::vector<uint8_t> ArrayElements(const std::vector<uint8_t>& bytes) {
    std::string text;
    char element[8];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(element, sizeof element, "0x%02X,", bytes[i]);
        text += element;
        text += (i % 16 == 15) ? '\n' : ' ';
    }
    text += '\n';
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The pictures of the plug-in of that folder; the lists are in the same order.
const qf::art::PluginArt* FindPluginArt(std::string_view folder) {
    for (std::size_t i = 0; i < qf::kPluginList.size(); ++i)
        if (qf::kPluginList[i].folder == folder) return qf::art::kPluginArts[i];
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qf_resgen <plug-in folder name> <output folder>\n");
        return 2;
    }
    const PluginDescription* d = qf::res::FindPluginDescription(argv[1]);
    const qf::art::PluginArt* art = FindPluginArt(argv[1]);
    if (d == nullptr || art == nullptr) {
        std::fprintf(stderr, "qf_resgen: no plug-in named '%s'\n", argv[1]);
        return 2;
    }
    bool ok = qf::res::IsValid(*d);
    const std::vector<uint8_t> pipl = BuildPipl(*d, &ok);
    const std::vector<uint8_t> aete = BuildAete(*d, &ok);
    const std::vector<uint8_t> dialog = BuildDialogTemplate(*d, &ok);
    if (!ok) {
        std::fprintf(stderr, "qf_resgen: the description of '%s' does not fit the resource format\n", argv[1]);
        return 1;
    }
    const std::string folder = argv[2];
    if (!WriteFile(folder + "/pipl.bin", pipl) || !WriteFile(folder + "/aete.bin", aete) ||
        !WriteFile(folder + "/dialog.bin", dialog) || !WriteFile(folder + "/aete.inc", ArrayElements(aete)) ||
        !qf::art::WritePluginArt(*art, folder)) {
        std::fprintf(stderr, "qf_resgen: cannot write into '%s'\n", folder.c_str());
        return 1;
    }
    return 0;
}
