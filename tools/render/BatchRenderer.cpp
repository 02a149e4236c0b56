/*
 * Shares a list of jobs among worker threads, each with a processor of its own, and turns every
 * job into one outcome. Workers draw job indices from a common atomic counter, so a long file
 * holds up only its own worker. A job is streamed in pieces from reader through renderer to
 * writer, with the levels measured alongside, and its file appears only at the commit after the
 * tail. Standard exceptions end up in the job's outcome, and a shared stop flag is polled before
 * each piece.
 */
#include "render/BatchRenderer.h"

#include "render/ChunkRenderer.h"
#include "render/Levels.h"

#include <array>
#include <atomic>
#include <future>
#include <new>
#include <optional>
#include <thread>

namespace render
{
namespace
{
constexpr int piecesOf = 1 << 16; // samples read, rendered, written and measured at a time

std::string fileNameOf (const Job& job)
{
    return job.input == juce::File() ? "the demo signal" : "input file " + job.input.getFullPathName().toStdString();
}
} // namespace

BatchRenderer::BatchRenderer (LorvelProcessor& firstProcessor, const Settings& s, const Options& o)
    : first (firstProcessor)
    , settings (s)
    , options (o)
{
}

std::atomic<bool> BatchRenderer::stopRequested { false };
static_assert (std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void BatchRenderer::interrupt() noexcept
{
    stopRequested.store (true);
}

bool BatchRenderer::wasInterrupted() noexcept
{
    return stopRequested.load();
}

int BatchRenderer::workersFor (size_t numJobs)
{
    // hardware_concurrency() may return 0 when the count is unknown, hence the floor of 1. With 8
    // cores, 3 jobs get 3 workers, 20 jobs get 8, and an empty list still gets 1, which finds
    // nothing to do.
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

    // Sized before the threads start and not resized while they run, so workers can write their
    // own elements without a lock: next++ hands each index to just one of them.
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
        auto reader = job.input == juce::File() ? AudioReader (demoSignal()) : AudioReader (job.input, "input");
        const auto sampleRate = reader.sampleRate();
        std::optional<AudioReader> sidechain;
        // Opened anew for each job, since a reader keeps its own position and every output needs
        // the sidechain from its start.
        if (options.sidechain != juce::File())
            sidechain.emplace (options.sidechain, "sidechain");
        // Input and sidechain are paired sample for sample with no resampling, so their rates must
        // match.
        if (sidechain && sidechain->sampleRate() != sampleRate)
            throw UsageError ("sidechain sample rate " + std::to_string ((int) sidechain->sampleRate()) + " Hz differs from the input's "
                              + std::to_string ((int) sampleRate) + " Hz" + (job.input == juce::File() ? "" : " in " + job.input.getFileName().toStdString()));

        const auto depth = depthToWrite (formatFor (job.output), options.bits, reader.depth());
        ChunkRenderer renderer (processor, reader.numChannels(), sampleRate, sidechain ? &*sidechain : nullptr, options.blockSize,
                                options.keepLatency);
        AudioWriter writer (job.output, sampleRate, reader.numChannels(), depth);
        LevelsMeter inputMeter (reader.numChannels(), sampleRate), outputMeter (reader.numChannels(), sampleRate);

        // The report's meters take one piece of input and output on a thread of their own while
        // the next piece is read, rendered and written: two of each buffer take turns.
        std::array<juce::AudioBuffer<float>, 2> ins, outs;
        // Declared after the meters and buffers so that it is destroyed first: the destructor of a
        // future from std::async waits for its task, so an exception in the loop can't pull the
        // buffers from under a running measurement.
        std::future<void> measuring;
        const auto measure = [&] (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out)
        {
            // Piece 1 waits here for the measurement of piece 0, which frees the first pair of
            // buffers for piece 2. get() also rethrows what the task threw.
            if (measuring.valid())
                measuring.get();
            if (! options.quiet)
                measuring = std::async (std::launch::async, [&inputMeter, &outputMeter, &in, &out]
                                        {
                                            inputMeter.add (in);
                                            outputMeter.add (out);
                                        });
        };

        for (size_t piece = 0;; ++piece)
        {
            auto& in = ins[piece % 2];
            auto& out = outs[piece % 2];
            if (stopRequested.load (std::memory_order_relaxed))
                throw UsageError ("interrupted: " + job.output.getFullPathName().toStdString() + " not written");
            reader.read (in, piecesOf);
            if (in.getNumSamples() == 0)
                break;
            renderer.process (in, out);
            // Has to come before measure(): for integer depths it rewrites `out` with the rounded
            // and clipped samples of the file, and those are what the report describes.
            writer.write (out);
            progress.advance (in.getNumSamples() / sampleRate);
            measure (in, out);
        }
        auto& tail = outs[0];
        // The tail reuses outs[0], which the last measurement may still be reading.
        if (measuring.valid())
            measuring.get();
        renderer.finish (tail);
        writer.write (tail);
        writer.commit();

        std::vector<std::string> warnings;
        for (const auto& warning : { reader.unusableSamplesWarning(), sidechain ? sidechain->unusableSamplesWarning() : std::string(),
                                     writer.clippingWarning() })
            if (! warning.empty())
                warnings.push_back (warning);
        // The meters were fed nothing in quiet mode, so there are no levels to report.
        if (options.quiet)
            return { true, {}, warnings };

        outputMeter.add (tail);
        const auto name = job.input == juce::File() ? juce::String ("demo signal") : job.input.getFileName();
        const auto line = name + " -> " + job.output.getFullPathName()
                          + " | in: " + inputMeter.result().describe()
                          + " | out: " + outputMeter.result().describe()
                          + " | latency " + juce::String (processor.getLatencySamples()) + " samples";
        return { true, line.toStdString(), warnings };
    }
    catch (const UsageError& error)
    {
        return { false, error.what(), {} };
    }
    catch (const std::bad_alloc&) // this file fails, the batch goes on
    {
        return { false, fileNameOf (job) + ": not enough memory to render it", {} };
    }
    catch (const std::exception& error)
    {
        return { false, fileNameOf (job) + ": cannot be rendered: " + error.what(), {} };
    }
}
} // namespace render
