#pragma once

#include "render/Progress.h"
#include "render/Renderer.h"

#include <atomic>
#include <memory>
#include <vector>

namespace render
{
/** Renders jobs with the same settings, files in parallel: one worker thread and one processor
    per core, at most one per file. A file that fails is reported and the others still render. */
class BatchRenderer
{
public:
    struct Outcome
    {
        bool ok = false;
        std::string line;                  // the report, or what went wrong
        std::vector<std::string> warnings; // samples read as silence or clipped, of a render that succeeded
    };

    /** `first` is used as the first worker's processor (already holding the settings); the other
        workers get processors of their own. Each render reads the options' sidechain, if any, for
        itself, piece by piece. */
    BatchRenderer (LorvelProcessor& first, const Settings& settings, const Options& options);

    /** One outcome per job, in the jobs' order. */
    std::vector<Outcome> run (const std::vector<Job>& jobs, Progress& progress);

    static int workersFor (size_t numJobs);

    /** Asks every render to stop at its next piece, leaving no output file; safe in a signal handler. */
    static void interrupt() noexcept;
    static bool wasInterrupted() noexcept;

private:
    Outcome render (LorvelProcessor& processor, const Job& job, Progress& progress) const;

    LorvelProcessor& first;
    const Settings& settings;
    const Options& options;

    static std::atomic<bool> stopRequested;
};
} // namespace render
