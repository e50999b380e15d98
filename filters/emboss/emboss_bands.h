// Band jobs: the emboss filter's long loops (the lighting of an output row, the building of pyramid levels)
// cut into bands, each described by a BandJob record, and run one after another through a dispatcher that
// knows the built-in pyramid jobs and hands every other job to the filter. The band count is 1: every loop
// runs as one band on the thread that calls it; the records are the shape of the work, not a source of threads.
// Output rows are lit at once on several workers, each row in band records of its own.
#pragma once

#include <cstdint>

#include "image/image_buffer.h"

namespace qf {

constexpr int32_t kBandCount = 1;

enum BandJobId : int32_t {
    kJobReduceLevel = -1000,
    kJobReduceLevelWrapped = -1001,
    kJobLightRow = 1,
};

struct BandJob {
    int32_t bandCount;
    int32_t bandIndex;
    int32_t bandFirst, bandLast;    // range jobs: this band's indices, the last one included
    int32_t rangeFirst, rangeLast;  // range jobs: the whole range
    int32_t jobId;
    int32_t status;                 // -1 from just before the job runs
    Rect16 bandRect;                // rectangle jobs: this band's rectangle
    void* owner;                    // the run the set belongs to (none for the pyramid jobs)
    uint32_t argument;              // range jobs: the caller's 32-bit argument
    int64_t runWords[2];            // cleared at every run start
    void* image;                    // the caller's image (range jobs) or value (rectangle jobs)
    void* context;                  // the caller's context
};

// The records of the current set: an array of kBandCount records of the filter's run record.
struct BandJobSet {
    BandJob* jobs;
    int32_t count;
};

// Cuts first .. last into min(last - first + 1, kBandCount) bands and describes each; the count, 0 for an empty
// range (nothing is prepared).
int32_t SplitRangeIntoBands(BandJobSet* set, int32_t first, int32_t last, int32_t jobId, void* owner, void* context,
                            uint32_t argument, void* image);
// Cuts the longer side of rect (columns when the width is not smaller) into bands; the count, 0 for an empty
// rectangle.
int32_t SplitRectIntoBands(BandJobSet* set, const Rect16& rect, int32_t jobId, void* owner, void* context, void* image);

// The built-in jobs: -1000 reduces the context's level into the next over the band's rectangle, -1001 the
// same with wrapped sampling; true when the id was one of them.
bool RunBuiltInBandJob(BandJob* job, int32_t id);
// Runs the prepared bands in order: the built-in job, or else runFilterJob.
void RunBandJobs(BandJobSet* set, void (*runFilterJob)(BandJob* job, int32_t id));
// Clears the run words of the first record.
void ResetBandJobs(BandJobSet* set);

// The pyramid in bands: levels from + 1 .. last, each reduced from the one below (job -1000); nothing for a
// buffer that keeps no pyramid, and only the pyramid state when from is not below the last level.
void RebuildPyramidInBands(BandJobSet* set, ImageBuffer* buffer, int32_t from);

}  // namespace qf
