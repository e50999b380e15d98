// The scripting suites over an in-memory descriptor. Descriptor handles hold the host's own encoding of
// the item list, so a plug-in that only passes handles along works as with a real host.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/host_internal.h"

namespace qf::host {
namespace {

// Returned for every refused call, whether the token, the pointer or the item's type is at fault.
constexpr OSErr kParamErr = -50;
constexpr uint32_t kMagic = 0x51464431;  // "QFD1"
// Caps the scan of a plug-in's zero-terminated key list, so a list without its terminator is read
// no further than 1024 entries.
constexpr size_t kMaxKeyList = 1024;

// Type codes compared against an item's type and recorded as the type a read asked for.
const uint32_t kLong = FourCC("long");
const uint32_t kBool = FourCC("bool");
const uint32_t kEnum = FourCC("enum");
const uint32_t kDoub = FourCC("doub");
const uint32_t kUnitFloat = FourCC("UntF");
const uint32_t kText = FourCC("TEXT");
const uint32_t kClass = FourCC("type");
const uint32_t kNull = FourCC("null");

// A read token is the address of a Reader owned by host.state->readers, found by linear search; a
// token never issued, or already closed, gives null.
Reader* FindReader(Host& host, PIReadDescriptor token) {
    for (auto& r : host.state->readers) {
        if (r.get() == token) return r.get();
    }
    return nullptr;
}

// Same as FindReader, for the writers in host.state->writers.
Writer* FindWriter(Host& host, PIWriteDescriptor token) {
    for (auto& w : host.state->writers) {
        if (w.get() == token) return w.get();
    }
    return nullptr;
}

// The item the last get-key handed out, and the read recorded; null when there is none.
const DescriptorItem* CurrentItem(Host& host, PIReadDescriptor token, uint32_t asked) {
    Reader* reader = FindReader(host, token);
    if (!reader) {
        Violation(host, "descriptor read with an unknown token");
        return nullptr;
    }
    // current is -1 before the first get-key and after get-key has run past the last item, so a
    // value read then is a violation.
    if (reader->current < 0 || size_t(reader->current) >= reader->items.size()) {
        Violation(host, "descriptor value read before get-key");
        return nullptr;
    }
    return &reader->items[size_t(reader->current)];
}

// Appends one record per value read: the item's key and type (0 for both when there is no item),
// the type asked and the result. Returning `result` lets callers return Note(...) directly.
OSErr Note(Host& host, const DescriptorItem* item, uint32_t asked, OSErr result) {
    host.recording.descriptorReads.push_back({item ? item->key : 0, item ? item->type : 0, asked, result});
    return result;
}

// Shared by get-integer and get-pinned-integer. Long and bool items give their integer; reals are
// rounded half away from zero, so 2.5 gives 3 and -2.5 gives -3. The range test accepts
// 2147483647.4 (giving 2147483647) and refuses 2147483647.5; a NaN fails both comparisons and is
// refused.
OSErr ReadInteger(PIReadDescriptor token, int32_t* value, uint32_t asked) {
    Host* host = ActiveHost();
    if (!host) return kParamErr;
    const DescriptorItem* item = CurrentItem(*host, token, asked);
    if (!item || !value) return Note(*host, item, asked, kParamErr);
    if (item->type == kLong || item->type == kBool) {
        *value = item->integer;
    } else if (item->type == kDoub || item->type == kUnitFloat) {
        // A real that does not round into 32 bits has no integer value: refused rather than wrapped.
        if (!(item->number > -2147483648.5 && item->number < 2147483647.5)) return Note(*host, item, asked, kParamErr);
        *value = int32_t(std::lround(item->number));
    } else {
        // Enumerations, text, classes and any other type have no integer reading.
        return Note(*host, item, asked, kParamErr);
    }
    return Note(*host, item, asked, 0);
}

// Shared by the float and unit-float reads and their pinned forms. A long item is converted to
// double exactly; unlike ReadInteger, a bool item is refused.
OSErr ReadNumber(PIReadDescriptor token, uint32_t* unit, double* value, uint32_t asked) {
    Host* host = ActiveHost();
    if (!host) return kParamErr;
    const DescriptorItem* item = CurrentItem(*host, token, asked);
    if (!item || !value) return Note(*host, item, asked, kParamErr);
    if (item->type == kDoub || item->type == kUnitFloat) {
        *value = item->number;
    } else if (item->type == kLong) {
        *value = item->integer;
    } else {
        return Note(*host, item, asked, kParamErr);
    }
    // Items other than unit floats report the unit as 'null'.
    if (unit) *unit = item->type == kUnitFloat ? item->unit : kNull;
    return Note(*host, item, asked, 0);
}

// ---- read suite

PIReadDescriptor OpenRead(PIDescriptorHandle handle, uint32_t* keyArray) {
    // The key list is recorded before anything can fail, so every open-read call shows in the
    // recording. A null handle returns null without a violation: a plug-in run with no descriptor.
    Host* host = ActiveHost();
    if (!host) return nullptr;
    std::vector<uint32_t> keys;
    if (keyArray) {
        // The copy stops at the zero terminator or at kMaxKeyList entries.
        for (size_t i = 0; i < kMaxKeyList && keyArray[i] != 0; ++i) keys.push_back(keyArray[i]);
    }
    host->recording.keyLists.push_back(keys);
    if (!handle) return nullptr;
    // Only handles in the host's own table are accepted, so their bytes are known to be readable.
    auto it = host->state->handles.find(handle);
    if (it == host->state->handles.end()) {
        Violation(*host, "open-read of a handle the host did not make");
        return nullptr;
    }
    auto reader = std::make_unique<Reader>();
    // The handle's bytes are decoded into the reader's own items; later changes to the handle do
    // not reach the reader.
    if (!DecodeDescriptor(reinterpret_cast<const uint8_t*>(it->second->data), size_t(it->second->size),
                          &reader->items)) {
        Violation(*host, "open-read of a handle that holds no descriptor");
        return nullptr;
    }
    // The plug-in's own array is kept, not the copy, because get-key writes into it.
    reader->keys = keyArray;
    ++host->recording.readersOpened;
    host->state->readers.push_back(std::move(reader));
    // The returned token is the Reader's address, which FindReader matches later.
    return host->state->readers.back().get();
}

// Erasing destroys the Reader, so its token becomes unknown to every later call. The answer is
// options.closeReaderAnswer, which lets a run choose the result the plug-in sees.
OSErr CloseRead(PIReadDescriptor token) {
    Host* host = ActiveHost();
    if (!host) return kParamErr;
    auto& readers = host->state->readers;
    auto it = std::find_if(readers.begin(), readers.end(), [&](const auto& r) { return r.get() == token; });
    if (it == readers.end()) {
        Violation(*host, "close-read of an unknown token");
        return kParamErr;
    }
    readers.erase(it);
    ++host->recording.readersClosed;
    return host->options.closeReaderAnswer;
}

// Hands out items in stored order: `next` indexes the item to give, `current` the one just given.
// At the end, current becomes -1 and 0 is returned, and each further call returns 0 again. Each
// out pointer may be null.
Boolean GetKey(PIReadDescriptor token, uint32_t* key, uint32_t* type, int32_t* flags) {
    Host* host = ActiveHost();
    if (!host) return 0;
    Reader* reader = FindReader(*host, token);
    if (!reader) {
        Violation(*host, "get-key with an unknown token");
        return 0;
    }
    if (reader->next >= reader->items.size()) {
        reader->current = -1;
        return 0;
    }
    const DescriptorItem& item = reader->items[reader->next];
    reader->current = int64_t(reader->next);
    ++reader->next;
    if (key) *key = item.key;
    if (type) *type = item.type;
    if (flags) *flags = item.flags;
    // Real hosts mark each key they hand out in the plug-in's list, so the list must be writable.
    if (reader->keys) {
        // Only the first matching entry is marked. 'null' is nonzero, so the mark does not end the
        // list early.
        for (size_t i = 0; i < kMaxKeyList && reader->keys[i] != 0; ++i) {
            if (reader->keys[i] == item.key) {
                reader->keys[i] = kNull;
                break;
            }
        }
    }
    return 1;
}

// These wrappers pass the type asked so the recording shows which getter the plug-in called.
OSErr GetInteger(PIReadDescriptor token, int32_t* value) { return ReadInteger(token, value, kLong); }

OSErr GetFloat(PIReadDescriptor token, double* value) { return ReadNumber(token, nullptr, value, kDoub); }

OSErr GetUnitFloat(PIReadDescriptor token, uint32_t* unit, double* value) {
    return ReadNumber(token, unit, value, kUnitFloat);
}

// Accepts bool or long items; any nonzero integer gives 1, so a long 5 reads as true.
OSErr GetBoolean(PIReadDescriptor token, Boolean* value) {
    Host* host = ActiveHost();
    if (!host) return kParamErr;
    const DescriptorItem* item = CurrentItem(*host, token, kBool);
    if (!item || !value || (item->type != kBool && item->type != kLong)) return Note(*host, item, kBool, kParamErr);
    *value = item->integer != 0 ? 1 : 0;
    return Note(*host, item, kBool, 0);
}

OSErr GetText(PIReadDescriptor token, Handle* out) {
    Host* host = ActiveHost();
    if (!host) return kParamErr;
    const DescriptorItem* item = CurrentItem(*host, token, kText);
    // Only TEXT items are read; the new handle gets a copy of the item's bytes, so the item is
    // unchanged whatever the plug-in does with it.
    if (!item || !out || item->type != kText) return Note(*host, item, kText, kParamErr);
    // The plug-in owns the new handle and disposes of it.
    ++host->recording.handleNews;
    *out = NewHostHandle(*host, item->text.data(), int32_t(item->text.size()));
    return Note(*host, item, kText, 0);
}

OSErr GetEnumerated(PIReadDescriptor token, uint32_t* value) {
    Host* host = ActiveHost();
    if (!host) return kParamErr;
    const DescriptorItem* item = CurrentItem(*host, token, kEnum);
    if (!item || !value || item->type != kEnum) return Note(*host, item, kEnum, kParamErr);
    *value = item->enumValue;
    return Note(*host, item, kEnum, 0);
}

// A class item keeps its class code in enumValue, where PutClass stores it.
OSErr GetClass(PIReadDescriptor token, uint32_t* value) {
    Host* host = ActiveHost();
    if (!host) return kParamErr;
    const DescriptorItem* item = CurrentItem(*host, token, kClass);
    if (!item || !value || item->type != kClass) return Note(*host, item, kClass, kParamErr);
    *value = item->enumValue;
    return Note(*host, item, kClass, 0);
}

// Fills a length-prefixed string of at most 255 bytes: text of 300 bytes gives length 255 and its
// first 255 bytes.
OSErr GetString(PIReadDescriptor token, unsigned char (*value)[256]) {
    Host* host = ActiveHost();
    if (!host) return kParamErr;
    const DescriptorItem* item = CurrentItem(*host, token, kText);
    if (!item || !value || item->type != kText) return Note(*host, item, kText, kParamErr);
    const size_t n = std::min<size_t>(255, item->text.size());
    (*value)[0] = uint8_t(n);
    std::memcpy(&(*value)[1], item->text.data(), n);
    return Note(*host, item, kText, 0);
}

// Pins only after a successful read, with min and max taken in either order: min 10, max 0 and a
// value of 12 give 10. On failure the value is left as the read left it.
OSErr GetPinnedInteger(PIReadDescriptor token, int32_t min, int32_t max, int32_t* value) {
    const OSErr e = ReadInteger(token, value, kLong);
    if (e == 0) *value = std::clamp(*value, std::min(min, max), std::max(min, max));
    return e;
}

// Each bound is optional. When min exceeds max, max is applied last and wins: min 5, max 1 and a
// value of 3 give 5, then 1.
OSErr GetPinnedFloat(PIReadDescriptor token, const double* min, const double* max, double* value) {
    const OSErr e = ReadNumber(token, nullptr, value, kDoub);
    if (e == 0 && min && *value < *min) *value = *min;
    if (e == 0 && max && *value > *max) *value = *max;
    return e;
}

// As GetPinnedFloat, and the unit is reported as ReadNumber gives it.
OSErr GetPinnedUnitFloat(PIReadDescriptor token, const double* min, const double* max, uint32_t* unit,
                         double* value) {
    const OSErr e = ReadNumber(token, unit, value, kUnitFloat);
    if (e == 0 && min && *value < *min) *value = *min;
    if (e == 0 && max && *value > *max) *value = *max;
    return e;
}

// Types the plug-ins never use; the reads fail and are recorded.
OSErr Unsupported(PIReadDescriptor token, uint32_t asked) {
    // CurrentItem may report its own violation first; the read is recorded either way, with key 0
    // when there is no current item.
    Host* host = ActiveHost();
    if (!host) return kParamErr;
    const DescriptorItem* item = CurrentItem(*host, token, asked);
    Violation(*host, "descriptor read of type " + FourCCText(asked) + ", which this host does not keep");
    return Note(*host, item, asked, kParamErr);
}
// Each unsupported getter names its type code for the message and the record.
OSErr GetAlias(PIReadDescriptor token, Handle*) { return Unsupported(token, FourCC("alis")); }
OSErr GetSimpleReference(PIReadDescriptor token, void*) { return Unsupported(token, FourCC("obj ")); }
OSErr GetObject(PIReadDescriptor token, uint32_t*, Handle*) { return Unsupported(token, FourCC("Objc")); }
OSErr GetCount(PIReadDescriptor token, uint32_t*) { return Unsupported(token, FourCC("cnt ")); }

// ---- write suite

PIWriteDescriptor OpenWrite() {
    // The Writer is owned by host.state->writers; its address is the token.
    Host* host = ActiveHost();
    if (!host) return nullptr;
    host->state->writers.push_back(std::make_unique<Writer>());
    ++host->recording.writersOpened;
    return host->state->writers.back().get();
}

// Encodes the writer's items into a new host handle that the plug-in receives. For a known token
// the writer is destroyed either way, also when `out` is null, so the token is unknown afterwards.
OSErr CloseWrite(PIWriteDescriptor token, PIDescriptorHandle* out) {
    Host* host = ActiveHost();
    if (!host) return kParamErr;
    auto& writers = host->state->writers;
    auto it = std::find_if(writers.begin(), writers.end(), [&](const auto& w) { return w.get() == token; });
    if (it == writers.end()) {
        Violation(*host, "close-write of an unknown token");
        return kParamErr;
    }
    if (!out) {
        Violation(*host, "close-write without a place for the descriptor handle");
        writers.erase(it);
        return kParamErr;
    }
    const std::vector<uint8_t> bytes = EncodeDescriptor((*it)->items);
    *out = NewHostHandle(*host, bytes.data(), int32_t(bytes.size()));
    writers.erase(it);
    ++host->recording.writersClosed;
    return 0;
}

// Every put is recorded, duplicates included. A key already present is overwritten in place and
// keeps its position, so the descriptor holds one item per key in the order keys were first
// written: puts of A, B and A again give A (the new value), B.
OSErr Put(PIWriteDescriptor token, DescriptorItem item) {
    Host* host = ActiveHost();
    if (!host) return kParamErr;
    Writer* writer = FindWriter(*host, token);
    if (!writer) {
        Violation(*host, "descriptor write with an unknown token");
        return kParamErr;
    }
    host->recording.descriptorWrites.push_back(item);
    for (DescriptorItem& existing : writer->items) {
        if (existing.key == item.key) {
            existing = item;
            return 0;
        }
    }
    writer->items.push_back(item);
    return 0;
}

OSErr PutInteger(PIWriteDescriptor token, uint32_t key, int32_t value) { return Put(token, IntegerItem(key, value)); }

// A null value pointer stores 0 rather than failing.
OSErr PutFloat(PIWriteDescriptor token, uint32_t key, const double* value) {
    DescriptorItem item;
    item.key = key;
    item.type = kDoub;
    item.number = value ? *value : 0;
    return Put(token, item);
}

OSErr PutUnitFloat(PIWriteDescriptor token, uint32_t key, uint32_t unit, const double* value) {
    DescriptorItem item;
    item.key = key;
    item.type = kUnitFloat;
    item.unit = unit;
    item.number = value ? *value : 0;
    return Put(token, item);
}

OSErr PutBoolean(PIWriteDescriptor token, uint32_t key, Boolean value) {
    return Put(token, BooleanItem(key, value != 0));
}

// The text must come from a host-made handle; its bytes are copied into the item, so the plug-in
// may dispose of the handle afterwards.
OSErr PutText(PIWriteDescriptor token, uint32_t key, Handle text) {
    Host* host = ActiveHost();
    if (!host) return kParamErr;
    auto it = host->state->handles.find(text);
    if (it == host->state->handles.end()) {
        Violation(*host, "put-text of a handle the host did not make");
        return kParamErr;
    }
    DescriptorItem item;
    item.key = key;
    item.type = kText;
    item.text.assign(it->second->data, size_t(it->second->size));
    return Put(token, item);
}

OSErr PutEnumerated(PIWriteDescriptor token, uint32_t key, uint32_t type, uint32_t value) {
    return Put(token, EnumeratedItem(key, type, value));
}

OSErr PutClass(PIWriteDescriptor token, uint32_t key, uint32_t type) {
    DescriptorItem item;
    item.key = key;
    item.type = kClass;
    item.enumValue = type;
    return Put(token, item);
}

// The length is the string's first byte; a null string gives empty text.
OSErr PutString(PIWriteDescriptor token, uint32_t key, const unsigned char* pstr) {
    DescriptorItem item;
    item.key = key;
    item.type = kText;
    if (pstr) item.text.assign(reinterpret_cast<const char*>(pstr + 1), pstr[0]);
    return Put(token, item);
}

// No item is stored. The violation is reported only when a host is active, and the call is refused
// either way.
OSErr PutUnsupported(uint32_t type) {
    Host* host = ActiveHost();
    if (host) Violation(*host, "descriptor write of type " + FourCCText(type) + ", which this host does not keep");
    return kParamErr;
}
OSErr PutAlias(PIWriteDescriptor, uint32_t, Handle) { return PutUnsupported(FourCC("alis")); }
OSErr PutSimpleReference(PIWriteDescriptor, uint32_t, const void*) { return PutUnsupported(FourCC("obj ")); }
OSErr PutObject(PIWriteDescriptor, uint32_t, uint32_t, Handle) { return PutUnsupported(FourCC("Objc")); }
OSErr PutCount(PIWriteDescriptor, uint32_t, uint32_t) { return PutUnsupported(FourCC("cnt ")); }
// A scoped class is reported under the code 'type'.
OSErr PutScopedClass(PIWriteDescriptor, uint32_t, uint32_t) { return PutUnsupported(FourCC("type")); }
OSErr PutScopedObject(PIWriteDescriptor, uint32_t, uint32_t, Handle) { return PutUnsupported(FourCC("Objc")); }

// ---- encoding

template <typename T>
void Append(std::vector<uint8_t>& out, T value) {
    // Copies the value's bytes in the machine's own order, so the encoding is meant only for
    // reading back by DecodeDescriptor on the same machine.
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Checks that enough bytes remain before copying and advances `p` only on success, so a short
// buffer is refused without reading past `end`.
template <typename T>
bool Take(const uint8_t*& p, const uint8_t* end, T* value) {
    if (size_t(end - p) < sizeof(T)) return false;
    std::memcpy(value, p, sizeof(T));
    p += sizeof(T);
    return true;
}

}  // namespace

// Layout: magic and item count, then per item key, type, flags, integer, enumType, enumValue,
// unit, number, text length and text bytes. Every field is written whatever the item's type, so
// each item takes a fixed part plus its text.
std::vector<uint8_t> EncodeDescriptor(const Descriptor& d) {
    std::vector<uint8_t> out;
    Append(out, kMagic);
    Append(out, uint32_t(d.size()));
    for (const DescriptorItem& item : d) {
        Append(out, item.key);
        Append(out, item.type);
        Append(out, item.flags);
        Append(out, item.integer);
        Append(out, item.enumType);
        Append(out, item.enumValue);
        Append(out, item.unit);
        Append(out, item.number);
        Append(out, uint32_t(item.text.size()));
        out.insert(out.end(), item.text.begin(), item.text.end());
    }
    return out;
}

// Refuses a wrong magic or any truncated item. `out` is cleared only once the header is read; when
// a later item fails, it keeps the items decoded so far. Bytes after the last counted item are
// ignored.
bool DecodeDescriptor(const uint8_t* bytes, size_t size, Descriptor* out) {
    const uint8_t* p = bytes;
    const uint8_t* end = bytes + size;
    uint32_t magic = 0, count = 0;
    if (!Take(p, end, &magic) || magic != kMagic || !Take(p, end, &count)) return false;
    out->clear();
    for (uint32_t i = 0; i < count; ++i) {
        DescriptorItem item;
        uint32_t textSize = 0;
        if (!Take(p, end, &item.key) || !Take(p, end, &item.type) || !Take(p, end, &item.flags) ||
            !Take(p, end, &item.integer) || !Take(p, end, &item.enumType) || !Take(p, end, &item.enumValue) ||
            !Take(p, end, &item.unit) || !Take(p, end, &item.number) || !Take(p, end, &textSize) ||
            size_t(end - p) < textSize) {
            return false;
        }
        item.text.assign(reinterpret_cast<const char*>(p), textSize);
        p += textSize;
        out->push_back(std::move(item));
    }
    return true;
}

// The counts 18 and 16 equal the number of procedures assigned to each suite below.
void InstallDescriptorSuites(HostState& s) {
    ReadDescriptorProcs& r = s.readProcs;
    r.readDescriptorProcsVersion = 0;
    r.numReadDescriptorProcs = 18;
    r.openReadDescriptorProc = OpenRead;
    r.closeReadDescriptorProc = CloseRead;
    r.getKeyProc = GetKey;
    r.getIntegerProc = GetInteger;
    r.getFloatProc = GetFloat;
    r.getUnitFloatProc = GetUnitFloat;
    r.getBooleanProc = GetBoolean;
    r.getTextProc = GetText;
    r.getAliasProc = GetAlias;
    r.getEnumeratedProc = GetEnumerated;
    r.getClassProc = GetClass;
    r.getSimpleReferenceProc = GetSimpleReference;
    r.getObjectProc = GetObject;
    r.getCountProc = GetCount;
    r.getStringProc = GetString;
    r.getPinnedIntegerProc = GetPinnedInteger;
    r.getPinnedFloatProc = GetPinnedFloat;
    r.getPinnedUnitFloatProc = GetPinnedUnitFloat;

    WriteDescriptorProcs& w = s.writeProcs;
    w.writeDescriptorProcsVersion = 0;
    w.numWriteDescriptorProcs = 16;
    w.openWriteDescriptorProc = OpenWrite;
    w.closeWriteDescriptorProc = CloseWrite;
    w.putIntegerProc = PutInteger;
    w.putFloatProc = PutFloat;
    w.putUnitFloatProc = PutUnitFloat;
    w.putBooleanProc = PutBoolean;
    w.putTextProc = PutText;
    w.putAliasProc = PutAlias;
    w.putEnumeratedProc = PutEnumerated;
    w.putClassProc = PutClass;
    w.putSimpleReferenceProc = PutSimpleReference;
    w.putObjectProc = PutObject;
    w.putCountProc = PutCount;
    w.putStringProc = PutString;
    w.putScopedClassProc = PutScopedClass;
    w.putScopedObjectProc = PutScopedObject;
}

// Clearing destroys every reader and writer, so no token handed out stays valid. Only an unclosed
// writer is a violation, since its descriptor never reached the plug-in.
void CloseDanglingDescriptors(Host& host) {
    // A reader left open is allowed (a plug-in may test for a descriptor and read it later).
    host.state->readers.clear();
    if (!host.state->writers.empty()) Violation(host, "a descriptor writer was never closed");
    host.state->writers.clear();
}

}  // namespace qf::host
