// The host's scripting descriptors: the record's checks, opening and closing readers and writers.
#include "ground/descriptor.h"

namespace qf {

namespace {
// The host's scripting record; it may be null.
HostScriptingRecord* Scripting(FilterGlobals* g) { return g->host->descriptorParameters; }
}  // namespace

bool DescriptorProcsUsable(FilterGlobals* g) {
    HostScriptingRecord* s = Scripting(g);
    if (!s || s->descriptorParametersVersion != 0) return false;
    const ReadDescriptorProcs* r = s->readDescriptorProcs;
    const WriteDescriptorProcs* w = s->writeDescriptorProcs;
    // Requires version 0 and at least 18 read and 16 write procs before walking them.
    if (!r || r->readDescriptorProcsVersion != 0 || r->numReadDescriptorProcs < 18) return false;
    if (!w || w->writeDescriptorProcsVersion != 0 || w->numWriteDescriptorProcs < 16) return false;
    // Reads the procs as an array of pointers that starts at the first open proc, so the struct
    // must hold only consecutive function pointers after its header. Any null pointer makes the
    // suite unusable.
    auto* rp = reinterpret_cast<void* const*>(&r->openReadDescriptorProc);
    for (int i = 0; i < 18; ++i)
        if (!rp[i]) return false;
    auto* wp = reinterpret_cast<void* const*>(&w->openWriteDescriptorProc);
    for (int i = 0; i < 16; ++i)
        if (!wp[i]) return false;
    return true;
}

bool IsPsp8Or9Host(FilterGlobals* g) {
    OSType sig = g->host->hostSig;
    // Compares the host signature with two four-character codes. For these hosts
    // HasScriptingParameters answers false.
    return sig == FourCC("PSP8") || sig == FourCC("PSP9");
}

PIReadDescriptor OpenReadDescriptor(FilterGlobals* g, uint32_t* keys) {
    HostScriptingRecord* s = Scripting(g);
    if (!s || !s->descriptor) return nullptr;
    return s->readDescriptorProcs->openReadDescriptorProc(s->descriptor, keys);
}

OSErr CloseReadDescriptor(FilterGlobals* g, PIReadDescriptor token) {
    HostScriptingRecord* s = Scripting(g);
    OSErr err = s->readDescriptorProcs->closeReadDescriptorProc(token);
    // The reader is closed first, then the host's handle is disposed when a disposeProc exists.
    // descriptor is nulled either way, so it is never disposed twice.
    if (s->descriptor && g->host->handleProcs && g->host->handleProcs->disposeProc)
        g->host->handleProcs->disposeProc(s->descriptor);
    s->descriptor = nullptr;
    return err;
}

OSErr CloseWriteDescriptor(FilterGlobals* g, PIWriteDescriptor token) {
    HostScriptingRecord* s = Scripting(g);
    // The incoming descriptor is disposed before the writer closes. The handle the close returns
    // then becomes the record's descriptor.
    if (s->descriptor && g->host->handleProcs && g->host->handleProcs->disposeProc)
        g->host->handleProcs->disposeProc(s->descriptor);
    s->descriptor = nullptr;
    PIDescriptorHandle out = nullptr;
    OSErr err = s->writeDescriptorProcs->closeWriteDescriptorProc(token, &out);
    s->descriptor = out;
    s->recordInfo = 0;
    return err;
}

bool DialogRequested(FilterGlobals* g) { return Scripting(g)->playInfo == kPlayDialogDisplay; }

bool HasScriptingParameters(FilterGlobals* g) {
    if (IsPsp8Or9Host(g) || !DescriptorProcsUsable(g)) return false;
    // The key array's only entry is 0.
    static uint32_t noKeys[1] = {0};
    PIReadDescriptor token = OpenReadDescriptor(g, noKeys);
    if (!token) return false;
    // The test reader is closed at once; ReadParameters opens its own over the same descriptor,
    // which the host keeps until the real reader disposes of it.
    Scripting(g)->readDescriptorProcs->closeReadDescriptorProc(token);
    return true;
}

}  // namespace qf
