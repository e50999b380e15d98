// A hand-filled host record, parameter block and globals for tests of the shell's pieces.
#pragma once

#include <cstring>
#include <memory>

#include "ground/records.h"
#include "image/run_images.h"

namespace qf::test {

struct ShellFixture {
    HostFilterRecord host{};
    FilterParameters parameters{};
    // host.parameters holds this member's address, so code reading the parameter block goes
    // through two levels of pointer to reach parameters.
    char* parametersPointer = reinterpret_cast<char*>(&parameters);
    std::unique_ptr<WorkRecord> work = std::make_unique<WorkRecord>();
    std::unique_ptr<RunImages> images = std::make_unique<RunImages>();
    FilterGlobals globals{};
    int16_t result = 0;

    ShellFixture() {
        host.parameters = &parametersPointer;
        host.planes = 3;
        host.filterRect = Rect16{10, 20, 110, 220};
        host.imageSize = Point16{120, 240};
        globals.host = &host;
        globals.result = &result;
        globals.work = work.get();
        // Both records are zeroed here, before work->images is set below; zeroing after that link
        // would clear it again.
        std::memset(work.get(), 0, sizeof(WorkRecord));
        std::memset(images.get(), 0, sizeof(RunImages));
        work->images = images.get();
    }
};

}  // namespace qf::test
