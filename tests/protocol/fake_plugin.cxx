// A minimal plug-in that proves the test host: it asks for what its script says and copies or
// inverts pixels, the way a real filter would use each callback.
#include <cstdlib>
#include <cstring>

#include "tests/protocol/fake_plugin.h"

namespace qf {
namespace {

using fake::Script;

// Per-instance state, kept in a handle whose address PluginMain stores in the host's data slot. It
// is zeroed when first made, so every pointer starts null and calls starts at 0. calls counts each
// PluginMain call made with a selector other than About.
struct Globals {
    int32_t calls;
    // Non-null only while a host buffer is held; FreeWork tests it to decide whether the buffer
    // suite must be called.
    BufferID buffer;
    // Whichever block is in use for the run: the locked host buffer or heapBlock.
    void* bufferPointer;
    // calloc fallback used when the buffer suite is missing or fails; std::free of null does
    // nothing, so FreeWork frees it unconditionally.
    void* heapBlock;
};

// Both are reset on every PluginMain call; gResult lets helpers deep in a run, such as NextRow and
// RunRows, set the selector's result without passing it down.
HostFilterRecord* gRecord = nullptr;
int16_t* gResult = nullptr;

// Zero-terminated key list handed to openReadDescriptorProc. The host may overwrite its entries,
// and the array outlives a run, so ReadDescriptor snapshots it and then restores the three keys.
uint32_t gKeys[] = {FourCC("Int1"), FourCC("Boo1"), FourCC("Enm1"), 0};

// The parameters handle dereferenced once is the block holding the Script; callers must first make
// sure r->parameters is non-null, as PluginMain does.
Script* ScriptOf(HostFilterRecord* r) { return reinterpret_cast<Script*>(*r->parameters); }

// Empty in, out and mask rectangles mean no further data is wanted, which ends the host's delivery
// loop.
void EndRequests(HostFilterRecord* r) {
    r->inRect = r->outRect = r->maskRect = Rect16{0, 0, 0, 0};
}

// Copies every request field except invert, which only the plug-in reads.
void SetRequest(HostFilterRecord* r, const fake::Request& q) {
    r->inRect = q.in;
    r->outRect = q.out;
    r->maskRect = q.mask;
    r->inLoPlane = q.inLo;
    r->inHiPlane = q.inHi;
    r->outLoPlane = q.outLo;
    r->outHiPlane = q.outHi;
    r->inputRate = q.inputRate;
    r->maskRate = q.maskRate;
    r->inputPadding = q.inputPadding;
    r->outputPadding = q.outputPadding;
    r->maskPadding = q.maskPadding;
}

fake::Request RowRequest(HostFilterRecord* r, int32_t row) {
    fake::Request q{};
    const int16_t y = int16_t(r->filterRect.top + row);
    q.in = q.out = Rect16{y, r->filterRect.left, int16_t(y + 1), r->filterRect.right};
    q.mask = r->haveMask ? q.in : Rect16{0, 0, 0, 0};
    q.inLo = q.outLo = 0;
    q.inHi = q.outHi = int16_t(r->planes - 1);
    q.inputRate = q.maskRate = 1 << 16;
    q.inputPadding = q.outputPadding = q.maskPadding = -1;
    q.invert = 1;
    return q;
}

// Output = maximum - input over the delivered rectangles, when they have the same size.
void Invert(HostFilterRecord* r) {
    // Nothing was delivered to one side, so there is nothing to copy.
    if (!r->inData || !r->outData) return;
    const int32_t w = r->outRect.right - r->outRect.left, h = r->outRect.bottom - r->outRect.top;
    // Output and input of different sizes would index past the smaller buffer, so such a request
    // is left untouched.
    if (w != r->inRect.right - r->inRect.left || h != r->inRect.bottom - r->inRect.top) return;
    // Samples per row are interleaved planes times width; for example, planes 0..2 across 5
    // columns give 15.
    const int32_t n = (r->outHiPlane - r->outLoPlane + 1) * w;
    for (int32_t y = 0; y < h; ++y) {
        // Rows are stepped by the host's row bytes, not by n, because the host may pad rows.
        auto* in = static_cast<uint8_t*>(r->inData) + int64_t(y) * r->inRowBytes;
        auto* out = static_cast<uint8_t*>(r->outData) + int64_t(y) * r->outRowBytes;
        for (int32_t i = 0; i < n; ++i) {
            // At 16 bits the samples range over 0..32768, so the inverse is 32768 - v. memcpy
            // reads and writes without assuming alignment, because the data may start at an odd
            // address.
            if (r->depth == 16) {
                uint16_t v;
                std::memcpy(&v, in + 2 * i, 2);
                v = uint16_t(32768 - v);
                std::memcpy(out + 2 * i, &v, 2);
            } else if (r->depth == 32) {
                float v;
                std::memcpy(&v, in + 4 * i, 4);
                // 32-bit samples are floats in 0..1.
                v = 1.0f - v;
                std::memcpy(out + 4 * i, &v, 4);
            } else {
                out[i] = uint8_t(255 - in[i]);
            }
        }
    }
}

// Reads Int1, Boo1 and Enm1 from the host's descriptor into the script. keysRead counts every key
// handed out, including unknown ones. The method returns quietly, changing nothing, when there is
// no scripting record, no read suite or no descriptor.
void ReadDescriptor(HostFilterRecord* r, Script* s) {
    HostScriptingRecord* d = r->descriptorParameters;
    if (!d || !d->readDescriptorProcs || !d->descriptor) return;
    ReadDescriptorProcs* procs = d->readDescriptorProcs;
    PIReadDescriptor token = procs->openReadDescriptorProc(d->descriptor, gKeys);
    if (!token) return;
    uint32_t key = 0, type = 0;
    int32_t flags = 0;
    while (procs->getKeyProc(token, &key, &type, &flags)) {
        ++s->keysRead;
        if (key == FourCC("Int1")) {
            procs->getIntegerProc(token, &s->descriptorInteger);
        } else if (key == FourCC("Boo1")) {
            Boolean b = 0;
            // The boolean is stored only when the read succeeds, so a refused read keeps the
            // previous value.
            if (procs->getBooleanProc(token, &b) == 0) s->descriptorBoolean = b;
        } else if (key == FourCC("Enm1")) {
            procs->getEnumeratedProc(token, &s->descriptorEnum);
        }
    }
    // After closing, the descriptor handle is disposed and cleared so a later read in this run
    // cannot use it.
    procs->closeReadDescriptorProc(token);
    if (r->handleProcs) r->handleProcs->disposeProc(d->descriptor);
    d->descriptor = nullptr;
    // Restore the list for the next run: the host marks the keys it handed out.
    for (int i = 0; i < 3; ++i) s->keysAfterRead[i] = gKeys[i];
    gKeys[0] = FourCC("Int1");
    gKeys[1] = FourCC("Boo1");
    gKeys[2] = FourCC("Enm1");
}

// Writes back a changed descriptor: the integer plus 1, the boolean negated, and the enum or EV01
// when none was read. For example, 41, true and EV07 come back as 42, 0 and EV07. The write is
// skipped without a write suite.
void WriteDescriptor(HostFilterRecord* r, Script* s) {
    HostScriptingRecord* d = r->descriptorParameters;
    if (!d || !d->writeDescriptorProcs) return;
    WriteDescriptorProcs* procs = d->writeDescriptorProcs;
    PIWriteDescriptor token = procs->openWriteDescriptorProc();
    if (!token) return;
    procs->putIntegerProc(token, FourCC("Int1"), s->descriptorInteger + 1);
    procs->putBooleanProc(token, FourCC("Boo1"), s->descriptorBoolean ? 0 : 1);
    procs->putEnumeratedProc(token, FourCC("Enm1"), FourCC("Ety1"), s->descriptorEnum ? s->descriptorEnum : FourCC("EV01"));
    // Any old descriptor is disposed first, because closeWriteDescriptorProc stores the new handle
    // in the same field.
    if (d->descriptor && r->handleProcs) r->handleProcs->disposeProc(d->descriptor);
    d->descriptor = nullptr;
    procs->closeWriteDescriptorProc(token, &d->descriptor);
    // The host test expects the recorded recordInfo to be 0.
    d->recordInfo = 0;
}

// Tries the host buffer suite first and falls back to the heap. bufferSource records which one was
// used: 1 for the host, 2 for the heap, 0 for neither.
void AllocateWork(HostFilterRecord* r, Script* s, Globals* g) {
    BufferProcs* b = r->bufferProcs;
    if (b && b->allocateProc(s->bufferBytes, &g->buffer) == 0) {
        g->bufferPointer = b->lockProc(g->buffer, 1);
        if (g->bufferPointer) {
            s->bufferSource = 1;
            return;
        }
        // The lock failed, so the allocated buffer is freed before falling back; otherwise it
        // would stay live after the run.
        b->freeProc(g->buffer);
    }
    g->buffer = nullptr;
    // At least one byte is asked for, so a zero or negative bufferBytes still yields a block. If
    // calloc fails, bufferPointer is null and bufferSource 0.
    g->heapBlock = std::calloc(1, size_t(s->bufferBytes > 0 ? s->bufferBytes : 1));
    g->bufferPointer = g->heapBlock;
    s->bufferSource = g->heapBlock ? 2 : 0;
}

// Releases whatever AllocateWork took and clears all three fields. With kLeakBuffer, the host
// buffer is only forgotten, which leaves it live for the host to report.
void FreeWork(HostFilterRecord* r, Script* s, Globals* g) {
    if (g->buffer && !(s->flags & fake::kLeakBuffer)) {
        r->bufferProcs->unlockProc(g->buffer);
        r->bufferProcs->freeProc(g->buffer);
    }
    std::free(g->heapBlock);
    g->buffer = nullptr;
    g->heapBlock = nullptr;
    g->bufferPointer = nullptr;
}

void EndRun(HostFilterRecord* r, Script* s, Globals* g) {
    FreeWork(r, s, g);
    EndRequests(r);
}

// One row done: the next request, or the end of the run. False when the run ended.
bool NextRow(HostFilterRecord* r, Script* s, Globals* g) {
    // row counts finished rows, so progress runs from 1 of height up to height of height.
    ++s->row;
    const int32_t height = r->filterRect.bottom - r->filterRect.top;
    if (r->progressProc) r->progressProc(s->row, height);
    // The last row is done: free the work and signal the end with empty rectangles.
    if (s->row >= height) {
        EndRun(r, s, g);
        return false;
    }
    // Abort is polled only between rows, never after the last one. An abort sets the result and
    // ends the run like a finished one.
    if ((s->flags & fake::kPollAbort) && r->abortProc && r->abortProc()) {
        *gResult = -128;
        EndRun(r, s, g);
        return false;
    }
    SetRequest(r, RowRequest(r, s->row));
    return true;
}

// Inverts the row just delivered, then asks for the next one. Without kViaAdvanceState it returns
// after a single row, leaving the next request for the host to serve before the following
// Continue. With kViaAdvanceState it fetches each row itself through advanceState and stops at the
// first non-zero result, which becomes the selector's result.
void RunRows(HostFilterRecord* r, Script* s, Globals* g) {
    for (;;) {
        Invert(r);
        if (!NextRow(r, s, g)) return;
        if (!(s->flags & fake::kViaAdvanceState)) return;
        s->lastAdvanceResult = r->advanceState();
        if (s->lastAdvanceResult != 0) {
            *gResult = s->lastAdvanceResult;
            return;
        }
    }
}

void Start(HostFilterRecord* r, Script* s, Globals* g) {
    // Without advanceState, this plug-in reports result 1 and asks for nothing, so no data is
    // delivered.
    if (!r->advanceState) {
        *gResult = 1;
        EndRequests(r);
        return;
    }
    if (s->flags & fake::kUseHandle) {
        // The scratch handle checks new, lock, unlock and dispose. A failed new makes Start fail
        // with -108.
        Handle h = r->handleProcs->newProc(100);
        if (!h) {
            *gResult = -108;
            EndRequests(r);
            return;
        }
        r->handleProcs->lockProc(h, 0);
        r->handleProcs->unlockProc(h);
        if (!(s->flags & fake::kLeakHandle)) r->handleProcs->disposeProc(h);
    }
    if (s->flags & fake::kUseBuffers) AllocateWork(r, s, g);
    if (s->flags & fake::kReadDescriptor) ReadDescriptor(r, s);
    // The 2 x 2 RGB image is interleaved: 3 bytes per pixel, 6 per row and 1 between planes. It is
    // drawn with its top-left at row 5, column 7.
    if ((s->flags & fake::kDisplay) && r->displayPixels) {
        uint8_t pixels[12] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
        PSPixelMap map{};
        map.version = 1;
        map.bounds = VRect{0, 0, 2, 2};
        map.imageMode = kModeRGB;
        map.rowBytes = 6;
        map.colBytes = 3;
        map.planeBytes = 1;
        map.baseAddr = pixels;
        VRect source{0, 0, 2, 2};
        r->displayPixels(&map, &source, 5, 7, nullptr);
    }
    if (s->flags & fake::kRows) {
        s->row = 0;
        SetRequest(r, RowRequest(r, 0));
        // Serves the first row's request without checking the result and leaves that request
        // standing, so the host must not deliver the row a second time.
        if (s->flags & fake::kFirstRowAtStart) s->lastAdvanceResult = r->advanceState();
        // In this mode the whole run happens inside Start, one advanceState call per row.
        if (s->flags & fake::kViaAdvanceState) {
            s->lastAdvanceResult = r->advanceState();
            if (s->lastAdvanceResult != 0) {
                *gResult = s->lastAdvanceResult;
                return;
            }
            RunRows(r, s, g);
        }
        // Without kViaAdvanceState, the row 0 request stays set for the host to serve; Continue
        // then processes it.
        return;
    }
    s->requestIndex = 0;
    // An empty script ends the run at once, with nothing requested.
    if (s->requestCount <= 0) {
        EndRun(r, s, g);
        return;
    }
    if (s->flags & fake::kViaAdvanceState) {
        // At most 8 requests are served, because the script holds 8.
        for (int32_t i = 0; i < s->requestCount && i < 8; ++i) {
            SetRequest(r, s->requests[i]);
            s->lastAdvanceResult = r->advanceState();
            if (s->lastAdvanceResult != 0) {
                *gResult = s->lastAdvanceResult;
                return;
            }
            // Inverting happens after advanceState, once the requested data is in the buffers.
            if (s->requests[i].invert) Invert(r);
        }
        EndRun(r, s, g);
        return;
    }
    // The first request is left for the host; each Continue then handles one request.
    SetRequest(r, s->requests[0]);
}

void Continue(HostFilterRecord* r, Script* s, Globals* g) {
    if (s->flags & fake::kRows) {
        RunRows(r, s, g);
        return;
    }
    // Processes the data for the current request, then moves on. With requestCount 2, the first
    // Continue inverts request 0 and sets request 1; the second inverts request 1 and ends the
    // run.
    if (s->requestIndex < 8 && s->requests[s->requestIndex].invert) Invert(r);
    ++s->requestIndex;
    if (s->requestIndex >= s->requestCount || s->requestIndex >= 8) {
        EndRun(r, s, g);
        return;
    }
    SetRequest(r, s->requests[s->requestIndex]);
}

}  // namespace

extern "C" void PluginMain(int16_t selector, void* record, intptr_t* data, int16_t* result) {
    // About returns before the record or the result is touched.
    if (selector == kSelectorAbout) return;
    HostFilterRecord* r = static_cast<HostFilterRecord*>(record);
    gRecord = r;
    gResult = result;
    *result = 0;
    HandleProcs* h = r->handleProcs;
    // Without the handle suite there is nowhere to keep the globals or the script, so every other
    // selector fails with -108.
    if (!h) {
        *result = -108;
        return;
    }
    // The data slot carries the globals handle from call to call. The first call makes it, zeroes
    // it and stores it back.
    Handle globalsHandle = reinterpret_cast<Handle>(*data);
    if (!globalsHandle) {
        globalsHandle = h->newProc(sizeof(Globals));
        if (!globalsHandle) {
            *result = -108;
            return;
        }
        std::memset(*globalsHandle, 0, sizeof(Globals));
        *data = reinterpret_cast<intptr_t>(globalsHandle);
    }
    // The globals stay locked for this call only and are unlocked before returning.
    auto* g = reinterpret_cast<Globals*>(h->lockProc(globalsHandle, 1));
    ++g->calls;
    // When the host supplies no parameters, a default script is made: kRows with 4096 buffer
    // bytes. A run with no script of its own therefore inverts the filter area row by row.
    if (!r->parameters) {
        r->parameters = h->newProc(sizeof(Script));
        if (!r->parameters) {
            *result = -108;
            return;
        }
        Script fresh{};
        fresh.magic = fake::kMagic;
        fresh.flags = fake::kRows;
        fresh.bufferBytes = 4096;
        std::memcpy(*r->parameters, &fresh, sizeof fresh);
    }
    Script* s = ScriptOf(r);
    // Only selectors 0..5 have counters in the script.
    if (selector >= 0 && selector < 6) ++s->calls[selector];
    switch (selector) {
        case kSelectorParameters: break;
        // The buffer space reported at Prepare is the size AllocateWork will ask for.
        case kSelectorPrepare: r->bufferSpace = s->bufferBytes; break;
        case kSelectorStart: Start(r, s, g); break;
        case kSelectorContinue: Continue(r, s, g); break;
        case kSelectorFinish:
            if (s->flags & fake::kWriteDescriptor) WriteDescriptor(r, s);
            break;
        // Any selector other than the six handled gets -30100.
        default: *result = -30100; break;
    }
    h->unlockProc(globalsHandle);
}

}  // namespace qf
