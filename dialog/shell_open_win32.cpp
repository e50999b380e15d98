// The shell's "open" on a written file, shown normally.
#include "dialog/export_commands.h"
#include "platform/platform.h"

namespace qf {

bool ShellOpenFile(const FileSpec* file) {
    return file != nullptr && platform::OpenWithAssociatedProgram(file->path);
}

}  // namespace qf
