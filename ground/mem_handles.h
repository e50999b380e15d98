// Locked global-heap blocks (the host-buffer fallback) and movable handles over them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qf {

void* NewLockedBlock(size_t size);
void FreeLockedBlock(void* block);
size_t GetLockedBlockSize(void* block);

// A MemHandle points to its master record, whose first field is the data pointer: one dereference
// gives the data, as with a host handle.
struct MemHandleMaster {
    char* data;
    uint32_t tag;  // 'FOTO'
};
using MemHandle = MemHandleMaster*;

MemHandle NewMemHandle(size_t size);
size_t GetMemHandleSize(MemHandle h);
void ResizeMemHandle(MemHandle h, size_t size);
void FreeMemHandle(MemHandle h);
MemHandle CopyMemHandle(MemHandle h);
int16_t GetLastHandleError();

}  // namespace qf
