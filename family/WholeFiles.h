#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace family
{
/** The bytes of a regular file of at most `maxBytes`, or nothing with the reason in `problem`.
    A folder, a device, a pipe (which could block the reader for ever) or a larger file is refused
    before anything is read; the file is checked through the handle that reads it, so it cannot be
    swapped after the check. */
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, std::size_t maxBytes, juce::String& problem);

/** What became of a whole-file write. */
struct FileWrite
{
    enum Outcome
    {
        written,
        targetExists, // only when replacing was not allowed
        failed,
    };

    Outcome outcome = failed;
    juce::String problem; // for `failed`: what went wrong, naming the file or folder
};

/** Renames `from` to `to` unless `to` exists (outcome `targetExists`), in one step where the file
    system allows, so that no other program's file is ever replaced. */
FileWrite renameWithoutReplacing (const juce::File& from, const juce::File& to);

/** Writes `text` to a temporary file of its own beside `target` (hidden, so that no listing shows it)
    and renames it into place once it is whole and on the disk, so a crash or a full disk never
    leaves half a file, and two writers at once each write a whole file. Without `mayReplace` an existing target stays as
    it is, even one that another program makes in the meantime. Makes the folder when it is missing. */
FileWrite writeWholeFile (const juce::File& target, const juce::String& text, bool mayReplace);
} // namespace family
