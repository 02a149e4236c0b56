/*
 * Turns a scene text file into a Scene, starting from the struct's defaults and changing them line
 * by line. readFile strips comments and blank lines and hands the rest to readLine, which picks
 * the setting by the first word and calls readFile again for an include. Both write into the same
 * Scene, so the order of lines matters across included files too. Errors travel up as
 * std::runtime_error, and each readFile on the way adds its line number.
 */
#include "Scene.h"

#include <stdexcept>

namespace snapshot
{
namespace
{
constexpr int maxSide = 4000;
constexpr float maxScale = 4.0f;
constexpr juce::int64 maxFileSize = 64 * 1024;
// The first file has depth 0, so a chain of five files is accepted. The limit also ends the
// recursion when a file includes itself.
constexpr int maxIncludeDepth = 4;

/** The whole numbers of `words` from the second on, exactly `count` of them, each within 0..maxSide. */
std::vector<int> numbers (const juce::StringArray& words, int count)
{
    if (words.size() != count + 1)
        throw std::runtime_error ("expects " + std::to_string (count) + " numbers");
    std::vector<int> result;
    for (int i = 1; i < words.size(); ++i)
    {
        // The digit and length tests run before the value is compared, so signs are refused and a
        // long number cannot overflow the conversion. 4000 passes, 4001 and 00012 do not.
        if (! words[i].containsOnly ("0123456789") || words[i].length() > 4 || words[i].getIntValue() > maxSide)
            throw std::runtime_error ("\"" + words[i].toStdString() + "\" is not a whole number from 0 to " + std::to_string (maxSide));
        result.push_back (words[i].getIntValue());
    }
    return result;
}

bool choice (const juce::StringArray& words, const char* yes, const char* no)
{
    if (words.size() == 2 && (words[1] == yes || words[1] == no))
        return words[1] == yes;
    throw std::runtime_error (std::string ("expects ") + yes + " or " + no);
}

void readFile (Scene& scene, const juce::File& file, int depth);

void readLine (Scene& scene, const juce::String& line, const juce::File& file, int depth)
{
    auto words = juce::StringArray::fromTokens (line, " \t", "\"");
    words.removeEmptyStrings();
    // readFile passes on no empty line, so there is a first word.
    const auto& key = words[0];
    if (key == "size")
    {
        const auto n = numbers (words, 2);
        scene.size = { n[0], n[1] };
    }
    else if (key == "theme")
        scene.dark = choice (words, "dark", "light");
    else if (key == "audio")
        scene.demoAudio = choice (words, "demo", "none");
    else if (key == "suppressor")
        scene.suppressorShown = choice (words, "shown", "hidden");
    else if (key == "select" || key == "hover")
    {
        // The -1 for no node cannot be written here: a later line can change a node chosen earlier
        // but not clear it.
        const auto n = numbers (words, 1);
        if (n[0] > 7)
            throw std::runtime_error ("the node is 0 to 7");
        (key == "select" ? scene.selectedNode : scene.hoveredNode) = n[0];
    }
    else if (key == "crop")
    {
        const auto n = numbers (words, 4);
        scene.crop = { n[0], n[1], n[2], n[3] };
    }
    else if (key == "set" || key == "then")
    {
        // Cut from the whole line, not from `words`, so a value may contain spaces: "set
        // spectrum=Input + output" gives the ID "spectrum" and the value "Input + output". Only
        // the first "=" separates the two.
        const auto assignment = line.fromFirstOccurrenceOf (key, false, false).trim();
        const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
        if (id.isEmpty() || ! assignment.containsChar ('='))
            throw std::runtime_error ("expects ID=VALUE");
        (key == "set" ? scene.values : scene.valuesAfterAudio)
            .emplace_back (id, assignment.fromFirstOccurrenceOf ("=", false, false).trim().unquoted());
    }
    else if (key == "scales")
    {
        // A scales line replaces the earlier list, the default 1 included.
        scene.scales.clear();
        for (int i = 1; i < words.size(); ++i)
        {
            const auto scale = words[i].getFloatValue();
            if (! words[i].containsOnly ("0123456789.") || scale <= 0.0f || scale > maxScale)
                throw std::runtime_error ("a scale is a number above 0 and at most 4");
            scene.scales.push_back (scale);
        }
        if (scene.scales.empty())
            throw std::runtime_error ("expects at least one scale");
    }
    else if (key == "include" && words.size() == 2 && ! words[1].containsAnyOf ("/\\"))
    {
        if (depth >= maxIncludeDepth)
            throw std::runtime_error ("includes nest too deep");
        // The included lines act at this point: later lines override its single settings, while
        // its set and then entries are added to the lists.
        readFile (scene, file.getSiblingFile (words[1]), depth + 1);
    }
    else
        throw std::runtime_error ("unknown word \"" + key.toStdString() + "\" (or a bad include)");
}

void readFile (Scene& scene, const juce::File& file, int depth)
{
    if (! file.existsAsFile() || file.getSize() > maxFileSize)
        throw std::runtime_error (file.getFileName().toStdString() + ": missing, or not a small text file");
    auto lineNumber = 0;
    for (const auto& raw : juce::StringArray::fromLines (file.loadFileAsString()))
    {
        ++lineNumber;
        // The cut ignores quotes, so a value cannot contain "#".
        const auto line = raw.upToFirstOccurrenceOf ("#", false, false).trim();
        if (line.isEmpty())
            continue;
        try
        {
            readLine (scene, line, file, depth);
        }
        catch (const std::runtime_error& e)
        {
            const auto where = (depth > 0 ? file.getFileName().toStdString() + " line " : std::string ("line ")) + std::to_string (lineNumber);
            throw std::runtime_error (where + ": " + e.what());
        }
    }
}
} // namespace

Scene readScene (const juce::File& file)
{
    Scene scene;
    readFile (scene, file, 0);
    // Checked after the last line, because size may follow crop. In a 1000 x 578 window, "crop 0
    // 520 1000 60" ends at 580 and is refused. A crop without width or height counts as empty and
    // keeps the whole window.
    if (! scene.crop.isEmpty() && ! juce::Rectangle<int> ({}, scene.size).contains (scene.crop))
        throw std::runtime_error ("the crop lies outside the window");
    return scene;
}
} // namespace snapshot
