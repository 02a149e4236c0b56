#include "render/BatchRenderer.h"

#include "render/Levels.h"

#include <atomic>
#include <future>
#include <thread>

namespace render
{
BatchRenderer::BatchRenderer (LorvelProcessor& firstProcessor, const Settings& s, const Options& o, const Audio* side)
    : first (firstProcessor)
    , settings (s)
    , options (o)
    , sidechain (side)
{
}

int BatchRenderer::workersFor (size_t numJobs)
{
    const auto cores = (size_t) juce::jmax (1u, std::thread::hardware_concurrency());
    return (int) juce::jlimit ((size_t) 1, cores, numJobs);
}

std::vector<BatchRenderer::Outcome> BatchRenderer::run (const std::vector<Job>& jobs, Progress& progress)
{
    // Processors are made and set up here, on the message thread, as a host would; the workers
    // only prepare and process them.
    std::vector<std::unique_ptr<LorvelProcessor>> others;
    std::vector<LorvelProcessor*> processors { &first };
    for (int i = 1; i < workersFor (jobs.size()); ++i)
    {
        others.push_back (std::make_unique<LorvelProcessor>());
        applySettings (*others.back(), settings);
        processors.push_back (others.back().get());
    }

    std::vector<Outcome> outcomes (jobs.size());
    std::atomic<size_t> next { 0 };
    const auto work = [&] (LorvelProcessor* processor)
    {
        for (auto i = next++; i < jobs.size(); i = next++)
            outcomes[i] = render (*processor, jobs[i], progress);
    };

    std::vector<std::thread> workers;
    for (auto* processor : processors)
        workers.emplace_back (work, processor);
    for (auto& worker : workers)
        worker.join();
    return outcomes;
}

BatchRenderer::Outcome BatchRenderer::render (LorvelProcessor& processor, const Job& job, Progress& progress) const
{
    try
    {
        const auto input = job.input == juce::File() ? demoSignal() : readAudio (job.input, "input");
        if (sidechain != nullptr && sidechain->sampleRate != input.sampleRate)
            throw UsageError ("sidechain sample rate " + std::to_string ((int) sidechain->sampleRate) + " Hz differs from the input's "
                              + std::to_string ((int) input.sampleRate) + " Hz" + (job.input == juce::File() ? "" : " in " + job.input.getFileName().toStdString()));

        // The report's measurements run beside the render and the writing, on cores a batch of
        // fewer files than cores leaves idle.
        const auto measure = [this] (const Audio& audio)
        {
            return std::async (options.quiet ? std::launch::deferred : std::launch::async,
                               [&audio] { return Levels::of (audio.samples, audio.sampleRate); });
        };
        auto inputLevels = measure (input);
        const auto output = renderThrough (processor, input, sidechain, options.blockSize, options.keepLatency,
                                           [&] (int n) { progress.advance (n / input.sampleRate); });
        auto outputLevels = measure (output);
        writeAudio (job.output, output, depthToWrite (formatFor (job.output), options.bits, input.depth));
        if (options.quiet)
            return { true, {} };

        const auto name = job.input == juce::File() ? juce::String ("demo signal") : job.input.getFileName();
        const auto line = name + " -> " + job.output.getFullPathName()
                          + " | in: " + inputLevels.get().describe()
                          + " | out: " + outputLevels.get().describe()
                          + " | latency " + juce::String (processor.getLatencySamples()) + " samples";
        return { true, line.toStdString() };
    }
    catch (const UsageError& error)
    {
        return { false, error.what() };
    }
    catch (const std::bad_alloc&)
    {
        return { false, job.input.getFullPathName().toStdString() + " is too long to render in memory" };
    }
}
} // namespace render
