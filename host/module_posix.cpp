// Loading plug-ins natively: shared objects through the dynamic loader. No dialogs; the terminology comes from
// the module's own export.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>

#include "host/host_internal.h"

namespace qf::host {

void* LoadModule(const std::string& path, std::string* error) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module && error) {
        const char* why = dlerror();
        *error = why ? why : (path + ": cannot be loaded");
    }
    return module;
}

void* FindEntry(void* module, const char* name) { return dlsym(module, name); }

void UnloadModule(void* module) { dlclose(module); }

void* CreateHostWindow() { return nullptr; }
void DestroyHostWindow(void*) {}

DialogWatcher* StartDialogWatcher(void*) { return nullptr; }
std::vector<SeenDialog> PauseDialogWatcher(DialogWatcher*) { return {}; }
void ResumeDialogWatcher(DialogWatcher*) {}
void EndDialogWatcher(DialogWatcher*) {}

const char* PluginSuffix() { return ".so"; }
bool PlatformHasDialogs() { return false; }

int64_t PaintProgramGrant() {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    return std::max(HostOptions{}.maxSpace, pages > 0 && page > 0 ? int64_t(pages) * page / 2 : 0);
}
// A shared object has no resources: a plug-in module hands its aete bytes out through PluginTerminology.
std::vector<uint8_t> ReadAeteResource(const std::string& pluginPath) {
    std::vector<uint8_t> bytes;
    void* module = dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return bytes;
    using TerminologyProc = const uint8_t* (*)(uint32_t* size);
    auto terminology = reinterpret_cast<TerminologyProc>(dlsym(module, "PluginTerminology"));
    uint32_t size = 0;
    const uint8_t* data = terminology ? terminology(&size) : nullptr;
    if (data && size > 0) bytes.assign(data, data + size);
    dlclose(module);
    return bytes;
}

}  // namespace qf::host
