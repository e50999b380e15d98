// Jobs on the system thread pool: one work object a batch, submitted once for every helper.
#include <windows.h>

#include "platform/jobs_batch.h"

namespace qf::platform {
namespace {

VOID CALLBACK Help(PTP_CALLBACK_INSTANCE, PVOID context, PTP_WORK) {
    HelpWithBatch(*static_cast<JobBatch*>(context));
}

}  // namespace

void RunBatch(JobBatch& batch, int32_t helpers) {
    // Without a work object the calling thread does every job.
    PTP_WORK work = CreateThreadpoolWork(Help, &batch, nullptr);
    for (int32_t i = 0; work != nullptr && i < helpers; ++i) SubmitThreadpoolWork(work);
    RunBatchShare(batch, 0);
    if (work == nullptr) return;
    // Every index is handed out: callbacks still queued are cancelled, those at work are waited for.
    WaitForThreadpoolWorkCallbacks(work, TRUE);
    CloseThreadpoolWork(work);
}

int32_t LogicalProcessors() { return int32_t(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS)); }

bool EnvironmentValue(const char* name, char* out, size_t capacity) {
    const DWORD n = GetEnvironmentVariableA(name, out, DWORD(capacity));
    return n > 0 && n < capacity;
}

}  // namespace qf::platform
