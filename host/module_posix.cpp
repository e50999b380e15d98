// Loading plug-ins natively: shared objects through the dynamic loader. No dialogs, no resources.
#include <dlfcn.h>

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
std::vector<SeenDialog> StopDialogWatcher(DialogWatcher*) { return {}; }

const char* PluginSuffix() { return ".so"; }
bool PlatformHasDialogs() { return false; }
std::vector<uint8_t> ReadAeteResource(const std::string&) { return {}; }

}  // namespace qf::host
