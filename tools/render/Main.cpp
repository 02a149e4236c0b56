// ov-eq-render: runs WAV, AIFF and FLAC files through the plug-in's processor offline.
#include "render/BatchRenderer.h"
#include "render/DistinctFiles.h"

#include "family/WholeFiles.h"

#include <csignal>
#include <iostream>
#include <new>
#include <optional>

namespace
{
constexpr int exitBadInput = 2;
constexpr int exitInterrupted = 130; // as shells report a command ended by Ctrl-C

extern "C" void stopRendering (int)
{
    render::BatchRenderer::interrupt();
}

/** Refuses, before any work, an output the format cannot hold. */
void checkOutputs (const render::Options& options, const std::vector<render::Job>& jobs)
{
    for (const auto& job : jobs)
        render::depthToWrite (render::formatFor (job.output), options.bits, render::BitDepth::float32);
}

double totalSeconds (const std::vector<render::Job>& jobs)
{
    double seconds = 0.0;
    for (const auto& job : jobs)
        seconds += job.input == juce::File() ? render::demoSeconds : render::secondsIn (job.input);
    return seconds;
}

int run (const render::Options& options)
{
    LorvelProcessor processor;

    if (options.showHelp)
    {
        std::cout << render::usageText();
        return 0;
    }
    if (options.listParameters)
    {
        render::printParameters (processor);
        return 0;
    }

    const auto jobs = render::jobsFor (options);
    checkOutputs (options, jobs);
    render::checkDistinctFiles (options, jobs);
    const auto settings = render::resolveSettings (processor, options);
    render::applySettings (processor, settings);
    if (options.sidechain != juce::File())
        render::AudioReader (options.sidechain, "sidechain"); // refused now rather than once per file

    // The state is written in full before any render, and put in place only after all of them.
    std::optional<family::StagedFile> savedState;
    if (options.stateOut != juce::File())
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        savedState.emplace (options.stateOut);
        if (const auto written = savedState->write (blob.getData(), blob.getSize()); written.failed())
            throw render::UsageError ("saved state " + options.stateOut.getFullPathName().toStdString() + " "
                                      + written.getErrorMessage().toStdString());
    }

    // Made only once everything else has been checked.
    if (options.outDir != juce::File() && ! options.outDir.createDirectory())
        throw render::UsageError ("cannot make the folder " + options.outDir.getFullPathName().toStdString());

    std::vector<render::BatchRenderer::Outcome> outcomes;
    {
        render::Progress progress (totalSeconds (jobs), render::Progress::wanted());
        render::BatchRenderer batch (processor, settings, options);
        outcomes = batch.run (jobs, progress);
    }

    bool anyFailed = false;
    for (const auto& outcome : outcomes)
    {
        anyFailed = anyFailed || ! outcome.ok;
        if (! outcome.ok)
            std::cerr << "ov-eq-render: " << outcome.line << "\n";
        else if (! options.quiet)
            std::cout << outcome.line << "\n";
        for (const auto& warning : outcome.warnings)
            std::cerr << "ov-eq-render: warning: " << warning << "\n";
    }

    if (render::BatchRenderer::wasInterrupted())
        return exitInterrupted;
    if (savedState && ! anyFailed)
        if (const auto replaced = savedState->replaceTarget(); replaced.failed())
            throw render::UsageError ("saved state " + options.stateOut.getFullPathName().toStdString() + " "
                                      + replaced.getErrorMessage().toStdString());
    return anyFailed ? exitBadInput : 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Ctrl-C and the like end the renders at their next piece, so that no temporary file is left;
    // set first, since reading the inputs' headers may take a while too. A file size limit makes
    // writes fail, which is reported, rather than ending the program with the temporary file left.
    for (const auto signal : { SIGINT, SIGTERM, SIGHUP })
        std::signal (signal, stopRendering);
    std::signal (SIGXFSZ, SIG_IGN);

    try
    {
        juce::ScopedJuceInitialiser_GUI juce; // the processor's asynchronous updates need a message manager
        juce::StringArray args;
        for (int i = 1; i < argc; ++i)
            args.add (juce::String::fromUTF8 (argv[i]));
        return run (render::parseOptions (args));
    }
    catch (const render::UsageError& error)
    {
        std::cerr << "ov-eq-render: " << error.what() << "\n";
    }
    catch (const std::bad_alloc&)
    {
        std::cerr << "ov-eq-render: not enough memory\n";
    }
    catch (const std::exception& error)
    {
        std::cerr << "ov-eq-render: stopped: " << error.what() << "\n";
    }
    return exitBadInput;
}
