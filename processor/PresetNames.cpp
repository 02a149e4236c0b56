/*
 * Converts between a preset's name and its file name by percent escapes. Escaping '%' itself is
 * what makes the pair reversible: "50%" is saved as "50%25.xml" and read back as "50%", while a
 * bare '%' could be taken for the start of an escape.
 */
#include "processor/PresetNames.h"

#include <cstring>

namespace presets
{
namespace
{
// Most file systems allow 255 bytes in a name.
constexpr int maxFileNameBytes = 255;

bool needsEscape (juce::juce_wchar c, bool atAnEnd)
{
    return c < 0x20 || c == 0x7f || juce::String ("/\\:*?\"<>|%").containsChar (c) || (atAnEnd && (c == '.' || c == ' '));
}

juce::String escaped (juce::juce_wchar c)
{
    juce::String result;
    const auto utf8 = juce::String::charToString (c).toStdString();
    // One escape per UTF-8 byte, so '/' becomes "%2F". The cast to unsigned char keeps a byte
    // above 0x7F from turning into a negative int.
    for (const auto byte : utf8)
        result << "%" << juce::String::toHexString ((int) (unsigned char) byte).paddedLeft ('0', 2).toUpperCase();
    return result;
}
} // namespace

juce::String fileNameFor (const juce::String& name)
{
    const auto trimmed = name.trim();
    juce::String result;
    for (int i = 0; i < trimmed.length(); ++i)
    {
        const auto c = trimmed[i];
        const auto atAnEnd = i == 0 || i == trimmed.length() - 1;
        result << (needsEscape (c, atAnEnd) ? escaped (c) : juce::String::charToString (c));
    }
    result << fileExtension;

    // The limit applies to the escaped name with its extension: ".xml" takes 4 bytes and leaves
    // 251, of which each escaped ASCII character uses three.
    if (trimmed.isEmpty() || result.getNumBytesAsUTF8() > (size_t) maxFileNameBytes)
        return {};
    return result;
}

juce::String nameForFileName (const juce::String& fileName)
{
    const auto stem = fileName.endsWithIgnoreCase (fileExtension) ? fileName.dropLastCharacters ((int) std::strlen (fileExtension)) : fileName;
    juce::MemoryOutputStream bytes;
    const auto utf8 = stem.toStdString();
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        const auto isHex = [] (char c) { return juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) c) >= 0; };
        // A '%' without two hex digits after it is kept as it stands, so "100%" and "5%x" pass
        // through unchanged.
        if (utf8[i] == '%' && i + 2 < utf8.size() && isHex (utf8[i + 1]) && isHex (utf8[i + 2]))
        {
            bytes.writeByte ((char) juce::String (utf8.substr (i + 1, 2)).getHexValue32());
            // Skips the two digits; the loop's own step passes the '%'.
            i += 2;
        }
        else
        {
            bytes.writeByte (utf8[i]);
        }
    }
    // A file named by hand may spell bytes that are no text; it is then listed as it is named.
    const auto* decoded = static_cast<const char*> (bytes.getData());
    if (bytes.getDataSize() == 0 || ! juce::CharPointer_UTF8::isValidString (decoded, (int) bytes.getDataSize()))
        return stem;
    return juce::String::fromUTF8 (decoded, (int) bytes.getDataSize());
}
} // namespace presets
