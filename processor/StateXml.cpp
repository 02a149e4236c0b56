#include "processor/StateXml.h"

#include "family/XmlGuard.h"

#include <cmath>

namespace lorvelparams
{
std::optional<double> parseFiniteNumber (const juce::String& text)
{
    // JUCE's reader, not strtod: the host's locale must not change what a saved "0.5" means.
    const auto trimmed = text.trim();
    auto cursor = trimmed.getCharPointer();
    const auto start = cursor;
    const auto value = juce::CharacterFunctions::readDoubleValue (cursor);
    if (cursor == start || ! cursor.isEmpty() || ! std::isfinite (value))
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
        if (child.hasType ("PARAM") && ! parseFiniteNumber (child.getProperty ("value").toString()))
            continue;
        tree.appendChild (child.createCopy(), nullptr);
    }
    return tree;
}
} // namespace lorvelparams
