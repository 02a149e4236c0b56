#include "processor/StateXml.h"

#include "family/XmlGuard.h"

#include <charconv>
#include <cmath>

namespace lorvelparams
{
std::optional<double> parseFiniteNumber (const juce::String& text)
{
    // std::from_chars, not strtod: the host's locale must not change what a saved "0.5" means. Not
    // JUCE's reader either: a long exponent overflows its integer arithmetic.
    const auto trimmed = text.trim().toStdString();
    const auto* start = trimmed.data();
    const auto* const end = start + trimmed.size();
    if (start != end && *start == '+' && end - start > 1 && start[1] != '-')
        ++start; // from_chars takes no plus sign; hand-written states may have one

    double value = 0.0;
    const auto [stop, error] = std::from_chars (start, end, value);
    if (error != std::errc() || stop != end || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

std::unique_ptr<juce::XmlElement> xmlFromStateBlob (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;
    constexpr int headerSize = 8;

    if (data == nullptr || sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != magic)
        return nullptr;

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return nullptr;

    const auto* text = static_cast<const char*> (data) + headerSize;
    const auto numBytes = juce::jmin (sizeInBytes - headerSize, length);
    if (! family::isSafeToParseXml (text, (size_t) numBytes))
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (text, numBytes));
}

juce::ValueTree stateTreeFromXml (const juce::XmlElement& xml, const juce::Identifier& stateType)
{
    if (! xml.getTagName().equalsIgnoreCase (stateType.toString()))
        return {};

    const auto loaded = juce::ValueTree::fromXml (xml);
    juce::ValueTree tree (stateType);
    tree.copyPropertiesFrom (loaded, nullptr);

    for (const auto& child : loaded)
    {
        // The parameter tree takes any child with an "id" for a parameter's value, whatever its type.
        const auto isParameter = child.hasType ("PARAM");
        if (isParameter ? ! parseFiniteNumber (child.getProperty ("value").toString()) : child.hasProperty ("id"))
            continue;
        tree.appendChild (child.createCopy(), nullptr);
    }
    return tree;
}
} // namespace lorvelparams
