/*
 * Turns the command line into an Options value and then into the list of renders to run.
 * parseOptions walks the arguments once, sending option values through the small converters above
 * it and setting other words aside as file names, which it sorts out only after the loop because
 * their meaning depends on --out-dir. jobsFor then pairs inputs with outputs and relies on the
 * combinations parseOptions has already checked. Bad input of whatever kind leaves as a UsageError
 * whose message quotes or names the offending text.
 */
#include "render/RenderOptions.h"

#include "processor/StateXml.h"

#include <cmath>
#include <map>

namespace render
{
namespace
{
constexpr int maxBlockSize = 1 << 20;

// Relative paths count from the working directory; getChildFile returns an absolute path as it is.
juce::File fileArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Splits at the first "=" only, so "a=b=c" gives "a" and "b=c". The ID is trimmed but the value is
// passed on untouched, and an empty value is let through for the parameter's own conversion to
// judge.
std::pair<juce::String, juce::String> parseAssignment (const juce::String& text)
{
    const auto id = text.upToFirstOccurrenceOf ("=", false, false).trim();
    // Without this test a text with no "=" would pass as an ID, since upToFirstOccurrenceOf
    // returns the whole string when it finds nothing.
    if (! text.containsChar ('=') || id.isEmpty())
        throw UsageError ("--set expects ID=VALUE, got \"" + text.toStdString() + "\"");
    return { id, text.fromFirstOccurrenceOf ("=", false, false) };
}

BitDepth parseBits (const juce::String& text)
{
    static const std::map<juce::String, BitDepth> depths { { "16", BitDepth::int16 }, { "24", BitDepth::int24 }, { "32f", BitDepth::float32 } };
    const auto found = depths.find (text);
    if (found == depths.end())
        throw UsageError ("--bits expects 16, 24 or 32f, got \"" + text.toStdString() + "\"");
    return found->second;
}

int parseBlockSize (const juce::String& text)
{
    const auto size = lorvelparams::parseFiniteNumber (text);
    // The range is tested before the cast to int, so the cast cannot overflow. 512.5 is refused
    // because its floor is 512.
    if (! size || *size < 1 || *size > maxBlockSize || *size != std::floor (*size))
        throw UsageError ("--block expects a whole number from 1 to " + std::to_string (maxBlockSize) + ", got \"" + text.toStdString() + "\"");
    return (int) *size;
}
} // namespace

// The demo's file name and the default block size are written out here as plain text, so a change
// to demoOutputName or Options::blockSize needs one here too.
const char* usageText()
{
    return "Usage: ov-eq-render [options] INPUT OUTPUT\n"
           "       ov-eq-render [options] INPUT... --out-dir DIR\n"
           "       ov-eq-render [options]            (renders a generated demo to ov-eq-demo.wav)\n"
           "Reads WAV, AIFF and FLAC (mono or stereo); writes the format OUTPUT's extension names.\n"
           "Options:\n"
           "  --set ID=VALUE      set a parameter as a host shows it: b1type=\"High shelf\", b1on=on,\n"
           "                      b2freq=2.5k, b1gain=-3dB, or a plain number (a choice's index); repeatable\n"
           "  --out-dir DIR       render every INPUT into DIR under its own file name, files in parallel\n"
           "  --bits 16|24|32f    sample format written (default: the input's; 16 and 24 are dithered)\n"
           "  --state FILE        load a saved state blob before the --set values\n"
           "  --save-state FILE   write the state the render ran with\n"
           "  --sidechain FILE    sidechain input (same sample rate as INPUT)\n"
           "  --block N           block size in samples (default 512)\n"
           "  --keep-latency      write the host's view, delayed by the reported latency\n"
           "  --quiet             no report lines\n"
           "  --list              print every parameter: ID, name, range, default\n";
}

Options parseOptions (const juce::StringArray& args)
{
    Options options;
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Takes the following argument and moves the loop past it. Whatever stands there is the
        // value, even another option: "--out-dir --quiet" names a folder "--quiet". arg stays
        // bound to the option itself, so the message still names it.
        const auto next = [&]
        {
            if (i + 1 >= args.size())
                throw UsageError (arg.toStdString() + " needs a value");
            return args[++i];
        };

        // Repeated --set values pile up in order, while for the other options that take a value
        // the last one wins. --list and --help only set flags, so the checks below still run.
        if (arg == "--set")
            options.parameterTexts.push_back (parseAssignment (next()));
        else if (arg == "--state")
            options.stateIn = fileArgument (next());
        else if (arg == "--save-state")
            options.stateOut = fileArgument (next());
        else if (arg == "--sidechain")
            options.sidechain = fileArgument (next());
        else if (arg == "--out-dir")
            options.outDir = fileArgument (next());
        else if (arg == "--bits")
            options.bits = parseBits (next());
        else if (arg == "--block")
            options.blockSize = parseBlockSize (next());
        else if (arg == "--keep-latency")
            options.keepLatency = true;
        else if (arg == "--quiet")
            options.quiet = true;
        else if (arg == "--list")
            options.listParameters = true;
        else if (arg == "--help" || arg == "-h")
            options.showHelp = true;
        else if (arg.startsWith ("--"))
            throw UsageError ("unknown option " + arg.toStdString());
        else
            positional.add (arg);
    }

    // A default-constructed File means the option was not given. With a folder, every positional
    // is an input and options.output stays unset.
    if (options.outDir != juce::File())
    {
        if (positional.isEmpty())
            throw UsageError ("--out-dir needs at least one INPUT");
        for (const auto& path : positional)
            options.inputs.add (fileArgument (path));
        return options;
    }

    // Leaves only none or two: a single name would not say whether it is the input or the output.
    if (positional.size() == 1 || positional.size() > 2)
        throw UsageError ("expected INPUT OUTPUT, INPUT... --out-dir DIR, or nothing for the demo");

    if (positional.size() == 2)
    {
        options.inputs.add (fileArgument (positional[0]));
        options.output = fileArgument (positional[1]);
    }
    else
    {
        options.output = fileArgument (demoOutputName);
    }
    return options;
}

std::vector<Job> jobsFor (const Options& options)
{
    // The demo is one job whose input is an empty File.
    if (options.inputs.isEmpty())
        return { { juce::File(), options.output } };

    std::vector<Job> jobs;
    for (const auto& input : options.inputs)
    {
        // In a folder only the file name is kept, so a/x.wav and b/x.wav would both become
        // DIR/x.wav; the loop below refuses that before anything is rendered.
        const auto output = options.outDir == juce::File() ? options.output : options.outDir.getChildFile (input.getFileName());
        for (const auto& earlier : jobs)
            if (earlier.output == output)
                throw UsageError ("two inputs would both be written to " + output.getFullPathName().toStdString());
        jobs.push_back ({ input, output });
    }
    return jobs;
}
} // namespace render
