/*
 * Cuts index ranges and rectangles into band records and runs them in order. The two split
 * functions fill the set's records with edges computed by BandEdge, overwriting whatever the set
 * held. RunBandJobs then walks the records: it offers each one first to RunBuiltInBandJob, which
 * handles only the two pyramid reduction ids, and otherwise to the caller's function.
 * RebuildPyramidInBands uses that same path once per level, so each level is complete before the
 * next one is reduced from it.
 */
#include "filters/emboss/emboss_bands.h"

#include "ground/rects.h"
#include "image/filtered_sampling.h"
#include "image/pyramid.h"

namespace qf {

namespace {

// The context of a pyramid job: the image and the level it reduces.
struct PyramidJobContext {
    // The image whose pyramid is reduced; level is the source level, which is reduced into level +
    // 1.
    ImageBuffer* buffer;
    int32_t level;
};

// trunc(i x n / count) + start, the quotient in single precision.
int32_t BandEdge(int32_t i, int32_t n, int32_t count, int32_t start) {
    // Example: i 1, n 10, count 3, start 5 gives trunc(3.33) + 5 = 8. Band i ends where band i + 1
    // begins, and because float holds n exactly up to 2^24, i = count gives n + start.
    return int32_t(float(i) * float(n) / float(count)) + start;
}

// Fills only the fields every job shares; the band edges, argument and status are left to the
// caller.
void Describe(BandJob* job, int32_t count, int32_t index, int32_t jobId, void* owner, void* context, void* image) {
    job->bandCount = count;
    job->bandIndex = index;
    job->jobId = jobId;
    job->owner = owner;
    job->context = context;
    job->image = image;
}

}  // namespace

int32_t SplitRangeIntoBands(BandJobSet* set, int32_t first, int32_t last, int32_t jobId, void* owner, void* context,
                            uint32_t argument, void* image) {
    // Computed in 64 bits so that last - first cannot overflow; when last < first the length is
    // negative and the count becomes 0.
    const int64_t length = int64_t(last) - first + 1;
    const int32_t count = int32_t(length < kBandCount ? (length < 0 ? 0 : length) : kBandCount);
    set->count = count;
    for (int32_t i = 0; i < count; ++i) {
        BandJob* job = &set->jobs[i];
        Describe(job, count, i, jobId, owner, context, image);
        // Each band ends one before the next band's first index, so bands neither overlap nor
        // leave gaps. For example, first 4, last 9 with one band gives 4 .. (6 + 4) - 1 = 9.
        job->bandFirst = BandEdge(i, int32_t(length), count, first);
        job->bandLast = BandEdge(i + 1, int32_t(length), count, first) - 1;
        job->rangeFirst = first;
        job->rangeLast = last;
        job->argument = argument;
    }
    return count;
}

int32_t SplitRectIntoBands(BandJobSet* set, const Rect16& rect, int32_t jobId, void* owner, void* context,
                           void* image) {
    const int32_t width = RectWidth(rect), height = RectHeight(rect);
    // A square is cut into columns.
    const bool columns = width >= height;
    const int32_t side = columns ? width : height;
    // A rectangle without area has nothing to cut, whatever its longer side.
    const int32_t count = width < 1 || height < 1 ? 0 : (side < kBandCount ? side : kBandCount);
    set->count = count;
    for (int32_t i = 0; i < count; ++i) {
        BandJob* job = &set->jobs[i];
        Describe(job, count, i, jobId, owner, context, image);
        if (columns) {
            // Each band's right edge is the next band's left edge, and top and bottom are kept
            // whole.
            RectSet(&job->bandRect, BandEdge(i, side, count, rect.left), rect.top,
                    BandEdge(i + 1, side, count, rect.left), rect.bottom);
        } else {
            RectSet(&job->bandRect, rect.left, BandEdge(i, side, count, rect.top), rect.right,
                    BandEdge(i + 1, side, count, rect.top));
        }
    }
    return count;
}

bool RunBuiltInBandJob(BandJob* job, int32_t id) {
    // Other ids are returned untouched; for these two, job->context must point to a
    // PyramidJobContext.
    if (id != kJobReduceLevel && id != kJobReduceLevelWrapped) return false;
    const auto* context = static_cast<const PyramidJobContext*>(job->context);
    // A copy, so whatever the reduce does through its pointer leaves the job's bandRect as it was.
    Rect16 rect = job->bandRect;
    if (id == kJobReduceLevel) ReduceLevel(context->buffer, context->level, &rect);
    else ReduceLevelWrapped(context->buffer, context->level, &rect);
    return true;
}

void RunBandJobs(BandJobSet* set, void (*runFilterJob)(BandJob* job, int32_t id)) {
    for (int32_t i = 0; i < set->count; ++i) {
        BandJob* job = &set->jobs[i];
        // Marked before either dispatcher runs, so a job that ran shows -1 unless the filter sets
        // its own status.
        job->status = -1;
        // With a null runFilterJob, any id other than the built-in ones is skipped.
        if (!RunBuiltInBandJob(job, job->jobId) && runFilterJob != nullptr) runFilterJob(job, job->jobId);
    }
}

void ResetBandJobs(BandJobSet* set) {
    if (set->jobs == nullptr) return;
    // Only the first record is cleared, and nothing is done when the set has no record array.
    set->jobs[0].runWords[0] = set->jobs[0].runWords[1] = 0;
}

void RebuildPyramidInBands(BandJobSet* set, ImageBuffer* buffer, int32_t from) {
    if (buffer == nullptr || buffer->periodicMode == kPeriodicNoPyramid) return;
    // A negative from starts at level 0. Each pass reduces level into level + 1, so a from at or
    // past lastLevel reduces nothing.
    for (int32_t level = from < 0 ? 0 : from; level < buffer->lastLevel; ++level) {
        Rect16 next;
        // The whole next level, sized by its row length and height.
        RectSet(&next, 0, 0, buffer->rowLength[level + 1], buffer->levelHeight[level + 1]);
        // The context lives on the stack, which holds only because RunBandJobs finishes every band
        // before this pass ends.
        PyramidJobContext context{buffer, level};
        SplitRectIntoBands(set, next, kJobReduceLevel, nullptr, &context, nullptr);
        RunBandJobs(set, nullptr);
    }
    // Set even when no level was reduced.
    buffer->pyramidState = kPyramidRebuilt;
}

}  // namespace qf
