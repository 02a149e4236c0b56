#include "render/RenderOptions.h"

#include "processor/StateXml.h"

namespace render
{
namespace
{
constexpr int maxBlockSize = 1 << 20;

juce::File fileArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

std::pair<juce::String, double> parseAssignment (const juce::String& text)
{
    const auto id = text.upToFirstOccurrenceOf ("=", false, false).trim();
    if (! text.containsChar ('=') || id.isEmpty())
        throw UsageError ("--set expects ID=VALUE, got \"" + text.toStdString() + "\"");

    const auto valueText = text.fromFirstOccurrenceOf ("=", false, false);
    const auto value = lorvelparams::parseFiniteNumber (valueText);
    if (! value)
        throw UsageError ("value of " + id.toStdString() + " is not a number: \"" + valueText.toStdString() + "\"");
    return { id, *value };
}
} // namespace

const char* usageText()
{
    return "Usage: ov-eq-render [options] INPUT.wav OUTPUT.wav\n"
           "       ov-eq-render [options]            (renders a generated demo to ov-eq-demo.wav)\n"
           "Options:\n"
           "  --set ID=VALUE      set a parameter by ID (choices take their index); repeatable\n"
           "  --state FILE        load a saved state blob before the --set values\n"
           "  --save-state FILE   write the state the render ran with\n"
           "  --sidechain FILE    sidechain input (same sample rate as INPUT)\n"
           "  --block N           block size in samples (default 512)\n"
           "  --keep-latency      write the host's view, delayed by the reported latency\n"
           "  --list              print every parameter: ID, name, range, default\n";
}

Options parseOptions (const juce::StringArray& args)
{
    Options options;
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto next = [&]
        {
            if (i + 1 >= args.size())
                throw UsageError (arg.toStdString() + " needs a value");
            return args[++i];
        };

        if (arg == "--set")
            options.parameterValues.push_back (parseAssignment (next()));
        else if (arg == "--state")
            options.stateIn = fileArgument (next());
        else if (arg == "--save-state")
            options.stateOut = fileArgument (next());
        else if (arg == "--sidechain")
            options.sidechain = fileArgument (next());
        else if (arg == "--block")
        {
            const auto text = next();
            const auto size = lorvelparams::parseFiniteNumber (text);
            if (! size || *size < 1 || *size > maxBlockSize || *size != std::floor (*size))
                throw UsageError ("--block expects a whole number from 1 to " + std::to_string (maxBlockSize) + ", got \"" + text.toStdString() + "\"");
            options.blockSize = (int) *size;
        }
        else if (arg == "--keep-latency")
            options.keepLatency = true;
        else if (arg == "--list")
            options.listParameters = true;
        else if (arg == "--help" || arg == "-h")
            options.showHelp = true;
        else if (arg.startsWith ("--"))
            throw UsageError ("unknown option " + arg.toStdString());
        else
            positional.add (arg);
    }

    if (positional.size() == 1 || positional.size() > 2)
        throw UsageError ("expected INPUT.wav OUTPUT.wav (or neither, for the demo)");

    if (positional.size() == 2)
    {
        options.input = fileArgument (positional[0]);
        options.output = fileArgument (positional[1]);
    }
    else
    {
        options.output = fileArgument (demoOutputName);
    }
    return options;
}
} // namespace render
