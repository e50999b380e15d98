// The host side of the filter plug-in interface, declared from the published record layouts.
// Only the filter record is packed to 4 bytes; every suite and small record uses natural alignment.
// Fixed-width types throughout: `long` is 32 bits on win64 and 64 bits natively.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ground/four_cc.h"

namespace qf {

using OSErr = int16_t;
using OSType = uint32_t;
using Fixed = int32_t;
using Boolean = uint8_t;
using Handle = char**;
using Ptr = char*;
using BufferID = void*;

// The order is top, left, bottom, right, unlike ClientRect, which starts with left. At 8 bytes it
// fixes the offsets of filterRect, inRect, outRect and maskRect.
struct Rect16 {
    int16_t top, left, bottom, right;
};
// The vertical coordinate comes first. Two int16 fields make 4 bytes, so imageSize spans 28 to 32,
// where planes begins.
struct Point16 {
    int16_t v, h;
};
// The 32-bit rectangle of BigDocumentStruct, in the same top-first order; four int32 fields make
// 16 bytes with no padding.
struct VRect {
    int32_t top, left, bottom, right;
};
struct VPoint {
    int32_t v, h;
};
// Six bytes with no padding. background at 42 and foreground at 48 end at 54, so maxSpace needs
// two bytes of padding to reach 56.
struct RGBColor16 {
    uint16_t red, green, blue;
};
using FilterColor = uint8_t[4];

// Ten Fixed fields, 40 bytes, so platformData lands at 176 + 40 = 216.
struct PlugInMonitor {
    Fixed gamma, redX, redY, greenX, greenY, blueX, blueY, whiteX, whiteY, ambient;
};

// Selectors, image modes and filter cases of the interface.
enum : int16_t {
    // The selector PluginMain receives as its first argument.
    kSelectorAbout = 0,
    kSelectorParameters = 1,
    kSelectorPrepare = 2,
    kSelectorStart = 3,
    kSelectorContinue = 4,
    kSelectorFinish = 5,
};
enum : int16_t {
    // The image mode numbers carried in the filter record's int16 imageMode.
    kModeGrayScale = 1,
    kModeRGB = 3,
    kModeMultichannel = 7,
    kModeGray16 = 10,
    kModeRGB48 = 11,
    kModeRGB96 = 16,
    kModeGray32 = 17,
};

struct PSPixelMask;
// Under natural alignment, version (4) and bounds (16) end at 20 and the four int32 fields end at
// 36. baseAddr is therefore padded to 40, and the three pointers and two int32 fields bring the
// size to 72.
struct PSPixelMap {
    int32_t version;
    VRect bounds;
    int32_t imageMode;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t planeBytes;
    void* baseAddr;
    PSPixelMask* mat;
    PSPixelMask* masks;
    int32_t maskPhaseRow;
    int32_t maskPhaseCol;
};

// Masks chain through next. Two pointers and three int32 fields make 28 bytes, rounded up to 32
// for pointer alignment.
struct PSPixelMask {
    PSPixelMask* next;
    void* maskData;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t maskDescription;
};

using TestAbortProc = Boolean (*)();
using ProgressProc = void (*)(int32_t done, int32_t total);
using AdvanceStateProc = OSErr (*)();
using HostProc = void (*)(int16_t selector, intptr_t* data);
using ProcessEventProc = void (*)(void* event);
using DisplayPixelsProc = OSErr (*)(const PSPixelMap* source, const VRect* srcRect, int32_t dstRow, int32_t dstCol,
                                     void* platformContext);

// The two int16 header fields take 4 bytes and the first pointer aligns to 8, so allocateProc sits
// at 8 and the five procs end at 48.
struct BufferProcs {
    int16_t bufferProcsVersion;
    int16_t numBufferProcs;
    OSErr (*allocateProc)(int32_t size, BufferID* bufferID);
    Ptr (*lockProc)(BufferID bufferID, Boolean moveHigh);
    void (*unlockProc)(BufferID bufferID);
    void (*freeProc)(BufferID bufferID);
    int32_t (*spaceProc)();
};

// The same 8-byte header as BufferProcs, followed by eight procs: 8 + 8 × 8 = 72.
struct HandleProcs {
    int16_t handleProcsVersion;
    int16_t numHandleProcs;
    Handle (*newProc)(int32_t size);
    void (*disposeProc)(Handle h);
    int32_t (*getSizeProc)(Handle h);
    OSErr (*setSizeProc)(Handle h, int32_t newSize);
    Ptr (*lockProc)(Handle h, Boolean moveHigh);
    void (*unlockProc)(Handle h);
    void (*recoverSpaceProc)(int32_t size);
    void (*disposeRegularHandleProc)(Handle h);
};

struct PlatformData {
    intptr_t hwnd;
};

// platformData must stay at offset 0; reserved fills the record after the three pointers.
struct AboutRecord {
    void* platformData;
    void* sSPBasic;
    void* plugInRef;
    char reserved[244];
};

// Scripting.
using PIReadDescriptor = void*;
using PIWriteDescriptor = void*;
using PIDescriptorHandle = Handle;

// The values of playInfo. DialogRequested compares only against kPlayDialogDisplay.
enum : int16_t { kPlayDialogDontDisplay = 0, kPlayDialogDisplay = 1, kPlayDialogSilent = 2 };

// Eighteen procs after the 8-byte header: 8 + 18 × 8 = 152. DescriptorProcsUsable walks exactly
// these from openReadDescriptorProc, so adding or reordering a member breaks both that walk and
// the host layout. getEnumeratedProc is the tenth proc, at 8 + 9 × 8 = 80.
struct ReadDescriptorProcs {
    int16_t readDescriptorProcsVersion;
    int16_t numReadDescriptorProcs;
    PIReadDescriptor (*openReadDescriptorProc)(PIDescriptorHandle, uint32_t* keyArray);
    OSErr (*closeReadDescriptorProc)(PIReadDescriptor);
    Boolean (*getKeyProc)(PIReadDescriptor, uint32_t* key, uint32_t* type, int32_t* flags);
    OSErr (*getIntegerProc)(PIReadDescriptor, int32_t*);
    OSErr (*getFloatProc)(PIReadDescriptor, double*);
    OSErr (*getUnitFloatProc)(PIReadDescriptor, uint32_t* unit, double*);
    OSErr (*getBooleanProc)(PIReadDescriptor, Boolean*);
    OSErr (*getTextProc)(PIReadDescriptor, Handle*);
    OSErr (*getAliasProc)(PIReadDescriptor, Handle*);
    OSErr (*getEnumeratedProc)(PIReadDescriptor, uint32_t* value);
    OSErr (*getClassProc)(PIReadDescriptor, uint32_t*);
    OSErr (*getSimpleReferenceProc)(PIReadDescriptor, void*);
    OSErr (*getObjectProc)(PIReadDescriptor, uint32_t* type, Handle*);
    OSErr (*getCountProc)(PIReadDescriptor, uint32_t*);
    OSErr (*getStringProc)(PIReadDescriptor, unsigned char (*)[256]);
    OSErr (*getPinnedIntegerProc)(PIReadDescriptor, int32_t min, int32_t max, int32_t*);
    OSErr (*getPinnedFloatProc)(PIReadDescriptor, const double* min, const double* max, double*);
    OSErr (*getPinnedUnitFloatProc)(PIReadDescriptor, const double* min, const double* max, uint32_t* unit,
                                    double*);
};

// Sixteen procs, 8 + 16 × 8 = 136, also walked as an array by DescriptorProcsUsable.
// putEnumeratedProc is the ninth proc, at 8 + 8 × 8 = 72.
struct WriteDescriptorProcs {
    int16_t writeDescriptorProcsVersion;
    int16_t numWriteDescriptorProcs;
    PIWriteDescriptor (*openWriteDescriptorProc)();
    OSErr (*closeWriteDescriptorProc)(PIWriteDescriptor, PIDescriptorHandle* out);
    OSErr (*putIntegerProc)(PIWriteDescriptor, uint32_t key, int32_t);
    OSErr (*putFloatProc)(PIWriteDescriptor, uint32_t key, const double*);
    OSErr (*putUnitFloatProc)(PIWriteDescriptor, uint32_t key, uint32_t unit, const double*);
    OSErr (*putBooleanProc)(PIWriteDescriptor, uint32_t key, Boolean);
    OSErr (*putTextProc)(PIWriteDescriptor, uint32_t key, Handle);
    OSErr (*putAliasProc)(PIWriteDescriptor, uint32_t key, Handle);
    OSErr (*putEnumeratedProc)(PIWriteDescriptor, uint32_t key, uint32_t type, uint32_t value);
    OSErr (*putClassProc)(PIWriteDescriptor, uint32_t key, uint32_t type);
    OSErr (*putSimpleReferenceProc)(PIWriteDescriptor, uint32_t key, const void*);
    OSErr (*putObjectProc)(PIWriteDescriptor, uint32_t key, uint32_t type, Handle);
    OSErr (*putCountProc)(PIWriteDescriptor, uint32_t key, uint32_t count);
    OSErr (*putStringProc)(PIWriteDescriptor, uint32_t key, const unsigned char* pstr);
    OSErr (*putScopedClassProc)(PIWriteDescriptor, uint32_t key, uint32_t type);
    OSErr (*putScopedObjectProc)(PIWriteDescriptor, uint32_t key, uint32_t type, Handle);
};

// `HostScriptingRecord` is the interface's descriptor-parameters record.
struct HostScriptingRecord {
    // Three int16 fields fill 6 bytes and descriptor aligns up to 8. With the two suite pointers
    // the record comes to 32 bytes.
    int16_t descriptorParametersVersion;
    int16_t playInfo;
    int16_t recordInfo;
    // The handle the host passes in with recorded parameters. After CloseWriteDescriptor it holds
    // the newly written handle.
    PIDescriptorHandle descriptor;
    WriteDescriptorProcs* writeDescriptorProcs;
    ReadDescriptorProcs* readDescriptorProcs;
};

// Every field is int32-based, so there is no padding: 4 + 8 + 4 × 16 + 2 × 8 = 92 bytes.
struct BigDocumentStruct {
    int32_t PluginUsing32BitCoordinates;
    VPoint imageSize32;
    VRect filterRect32;
    VRect inRect32;
    VRect outRect32;
    VRect maskRect32;
    VPoint floatCoord32;
    VPoint wholeSize32;
};

#pragma pack(push, 4)
// Under 4-byte packing, 8-byte pointers start at any multiple of 4: abortProc at 4, progressProc
// at 12, parameters at 20. Adding or resizing a field shifts every offset after it, and the
// asserts below catch that.
struct HostFilterRecord {
    int32_t serialNumber;
    TestAbortProc abortProc;
    ProgressProc progressProc;
    Handle parameters;
    Point16 imageSize;
    int16_t planes;
    Rect16 filterRect;
    RGBColor16 background;
    RGBColor16 foreground;
    int32_t maxSpace;
    int32_t bufferSpace;
    Rect16 inRect;
    int16_t inLoPlane;
    int16_t inHiPlane;
    Rect16 outRect;
    int16_t outLoPlane;
    int16_t outHiPlane;
    void* inData;
    int32_t inRowBytes;
    void* outData;
    int32_t outRowBytes;
    // Three Boolean fields occupy 112 to 114. maskRect, made of int16, starts at the next even
    // offset, 116.
    Boolean isFloating;
    Boolean haveMask;
    Boolean autoMask;
    Rect16 maskRect;
    void* maskData;
    int32_t maskRowBytes;
    FilterColor backColor;
    FilterColor foreColor;
    // The host's signature, which IsPsp8Or9Host compares with FourCC codes.
    OSType hostSig;
    HostProc hostProc;
    int16_t imageMode;
    Fixed imageHRes;
    Fixed imageVRes;
    Point16 floatCoord;
    Point16 wholeSize;
    PlugInMonitor monitor;
    PlatformData* platformData;
    BufferProcs* bufferProcs;
    void* resourceProcs;
    ProcessEventProc processEvent;
    DisplayPixelsProc displayPixels;
    HandleProcs* handleProcs;
    Boolean supportsDummyChannels;
    Boolean supportsAlternateLayouts;
    int16_t wantLayout;
    int16_t filterCase;
    int16_t dummyPlaneValue;
    void* premiereHook;
    AdvanceStateProc advanceState;
    Boolean supportsAbsolute;
    Boolean wantsAbsolute;
    void* getPropertyObsolete;
    Boolean cannotUndo;
    Boolean supportsPadding;
    int16_t inputPadding;
    int16_t outputPadding;
    int16_t maskPadding;
    // samplingSupport and reservedByte occupy 308 and 309, so inputRate is padded to 312.
    char samplingSupport;
    char reservedByte;
    Fixed inputRate;
    Fixed maskRate;
    void* colorServices;
    int16_t inLayerPlanes;
    int16_t inTransparencyMask;
    int16_t inLayerMasks;
    int16_t inInvertedLayerMasks;
    int16_t inNonLayerPlanes;
    int16_t outLayerPlanes;
    int16_t outTransparencyMask;
    int16_t outLayerMasks;
    int16_t outInvertedLayerMasks;
    int16_t outNonLayerPlanes;
    int16_t absLayerPlanes;
    int16_t absTransparencyMask;
    int16_t absLayerMasks;
    int16_t absInvertedLayerMasks;
    int16_t absNonLayerPlanes;
    int16_t inPreDummyPlanes;
    int16_t inPostDummyPlanes;
    int16_t outPreDummyPlanes;
    int16_t outPostDummyPlanes;
    int32_t inColumnBytes;
    int32_t inPlaneBytes;
    int32_t outColumnBytes;
    int32_t outPlaneBytes;
    void* imageServicesProcs;
    void* propertyProcs;
    int16_t inTileHeight;
    int16_t inTileWidth;
    Point16 inTileOrigin;
    int16_t absTileHeight;
    int16_t absTileWidth;
    Point16 absTileOrigin;
    int16_t outTileHeight;
    int16_t outTileWidth;
    Point16 outTileOrigin;
    int16_t maskTileHeight;
    int16_t maskTileWidth;
    Point16 maskTileOrigin;
    // At 432; Scripting in descriptor.cpp reads it, and it may be null.
    HostScriptingRecord* descriptorParameters;
    unsigned char (*errorString)[256];
    void* channelPortProcs;
    void* documentInfo;
    void* sSPBasic;
    void* plugInRef;
    int32_t depth;
    Handle iCCprofileData;
    int32_t iCCprofileSize;
    int32_t canUseICCProfiles;
    int32_t hasImageScrap;
    BigDocumentStruct* bigDocumentData;
    void* reserved3D[2];
    // A single Boolean at 528. Under 4-byte packing workingProfile follows at 532, not at the 536
    // that natural alignment would give.
    Boolean reservedFlag;
    Handle workingProfile;
    int32_t workingProfileSize;
    // bufferSpace64 sits at 544 and maxSpace64 at 552. reserved then runs from 560 to 608.
    int64_t bufferSpace64;
    int64_t maxSpace64;
    char reserved[48];
};
#pragma pack(pop)

// The layout is fixed by hosts; these anchors catch any packing or order slip in either build.
static_assert(sizeof(Rect16) == 8 && sizeof(RGBColor16) == 6 && sizeof(PlugInMonitor) == 40);
// The anchors sample the record where alignment turns, so a slip shows up close to where it
// happens.
static_assert(offsetof(HostFilterRecord, abortProc) == 4);
static_assert(offsetof(HostFilterRecord, progressProc) == 12);
static_assert(offsetof(HostFilterRecord, parameters) == 20);
static_assert(offsetof(HostFilterRecord, imageSize) == 28);
static_assert(offsetof(HostFilterRecord, filterRect) == 34);
static_assert(offsetof(HostFilterRecord, background) == 42);
static_assert(offsetof(HostFilterRecord, maxSpace) == 56);
static_assert(offsetof(HostFilterRecord, bufferSpace) == 60);
static_assert(offsetof(HostFilterRecord, inRect) == 64);
static_assert(offsetof(HostFilterRecord, outRect) == 76);
static_assert(offsetof(HostFilterRecord, inData) == 88);
static_assert(offsetof(HostFilterRecord, inRowBytes) == 96);
static_assert(offsetof(HostFilterRecord, outData) == 100);
static_assert(offsetof(HostFilterRecord, outRowBytes) == 108);
static_assert(offsetof(HostFilterRecord, haveMask) == 113);
static_assert(offsetof(HostFilterRecord, maskRect) == 116);
static_assert(offsetof(HostFilterRecord, maskData) == 124);
static_assert(offsetof(HostFilterRecord, maskRowBytes) == 132);
static_assert(offsetof(HostFilterRecord, backColor) == 136);
static_assert(offsetof(HostFilterRecord, hostSig) == 144);
static_assert(offsetof(HostFilterRecord, hostProc) == 148);
static_assert(offsetof(HostFilterRecord, imageMode) == 156);
static_assert(offsetof(HostFilterRecord, imageHRes) == 160);
static_assert(offsetof(HostFilterRecord, wholeSize) == 172);
static_assert(offsetof(HostFilterRecord, monitor) == 176);
static_assert(offsetof(HostFilterRecord, platformData) == 216);
static_assert(offsetof(HostFilterRecord, bufferProcs) == 224);
static_assert(offsetof(HostFilterRecord, displayPixels) == 248);
static_assert(offsetof(HostFilterRecord, handleProcs) == 256);
static_assert(offsetof(HostFilterRecord, wantLayout) == 266);
static_assert(offsetof(HostFilterRecord, filterCase) == 268);
static_assert(offsetof(HostFilterRecord, dummyPlaneValue) == 270);
static_assert(offsetof(HostFilterRecord, advanceState) == 280);
static_assert(offsetof(HostFilterRecord, supportsAbsolute) == 288);
static_assert(offsetof(HostFilterRecord, getPropertyObsolete) == 292);
static_assert(offsetof(HostFilterRecord, cannotUndo) == 300);
static_assert(offsetof(HostFilterRecord, inputPadding) == 302);
static_assert(offsetof(HostFilterRecord, samplingSupport) == 308);
static_assert(offsetof(HostFilterRecord, inputRate) == 312);
static_assert(offsetof(HostFilterRecord, maskRate) == 316);
static_assert(offsetof(HostFilterRecord, colorServices) == 320);
static_assert(offsetof(HostFilterRecord, inLayerPlanes) == 328);
static_assert(offsetof(HostFilterRecord, inNonLayerPlanes) == 336);
static_assert(offsetof(HostFilterRecord, outLayerPlanes) == 338);
static_assert(offsetof(HostFilterRecord, outNonLayerPlanes) == 346);
static_assert(offsetof(HostFilterRecord, inColumnBytes) == 368);
static_assert(offsetof(HostFilterRecord, inPlaneBytes) == 372);
static_assert(offsetof(HostFilterRecord, outPlaneBytes) == 380);
static_assert(offsetof(HostFilterRecord, imageServicesProcs) == 384);
static_assert(offsetof(HostFilterRecord, inTileHeight) == 400);
static_assert(offsetof(HostFilterRecord, outTileHeight) == 416);
static_assert(offsetof(HostFilterRecord, maskTileOrigin) == 428);
static_assert(offsetof(HostFilterRecord, descriptorParameters) == 432);
static_assert(offsetof(HostFilterRecord, errorString) == 440);
static_assert(offsetof(HostFilterRecord, plugInRef) == 472);
static_assert(offsetof(HostFilterRecord, depth) == 480);
static_assert(offsetof(HostFilterRecord, iCCprofileData) == 484);
static_assert(offsetof(HostFilterRecord, iCCprofileSize) == 492);
static_assert(offsetof(HostFilterRecord, hasImageScrap) == 500);
static_assert(offsetof(HostFilterRecord, bigDocumentData) == 504);
static_assert(offsetof(HostFilterRecord, workingProfile) == 532);
static_assert(offsetof(HostFilterRecord, bufferSpace64) == 544);
static_assert(offsetof(HostFilterRecord, maxSpace64) == 552);
static_assert(sizeof(HostFilterRecord) == 608);

// These sizes confirm that the suites keep natural alignment, unlike the packed filter record.
static_assert(sizeof(BufferProcs) == 48 && offsetof(BufferProcs, allocateProc) == 8);
static_assert(sizeof(HandleProcs) == 72 && offsetof(HandleProcs, newProc) == 8);
static_assert(offsetof(HostScriptingRecord, descriptor) == 8);
static_assert(offsetof(HostScriptingRecord, writeDescriptorProcs) == 16);
static_assert(sizeof(HostScriptingRecord) == 32);
static_assert(sizeof(ReadDescriptorProcs) == 152 && offsetof(ReadDescriptorProcs, getKeyProc) == 24);
static_assert(offsetof(ReadDescriptorProcs, getEnumeratedProc) == 80);
static_assert(sizeof(WriteDescriptorProcs) == 136 && offsetof(WriteDescriptorProcs, putEnumeratedProc) == 72);
static_assert(offsetof(PSPixelMap, baseAddr) == 40 && sizeof(PSPixelMap) == 72);
static_assert(sizeof(PSPixelMask) == 32);
static_assert(sizeof(BigDocumentStruct) == 92);
static_assert(offsetof(AboutRecord, platformData) == 0);

// The plug-in's only export.
extern "C" void PluginMain(int16_t selector, void* record, intptr_t* data, int16_t* result);
using PluginMainProc = void (*)(int16_t selector, void* record, intptr_t* data, int16_t* result);

}  // namespace qf
