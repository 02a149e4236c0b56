#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace family
{
// Files named by users (states, presets, audio) are hostile: a device or pipe would block or never
// end, a huge file would be read whole. These say what is wrong in the user's terms ("is a folder,
// not a file", "is larger than 1 MB") so the caller can put the file's name and role in front.
// Message thread or command-line tools only.

/** Whether `file`, after following links, is a regular file that exists; fails with the reason. */
juce::Result checkRegularFile (const juce::File& file);

/** Reads all of `file` into `data` when it is a regular file of at most `maxBytes`. The kind and the
    size are checked on the opened file before a byte is read, and no more than `maxBytes` + 1 bytes
    are ever read, so a file that grows meanwhile cannot take more memory. */
juce::Result readWholeRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& data);

/** A file written through a descriptor, where every write, seek, the sync and the close are
    checked, and the first failure is kept in `firstFailure`, which outlives the stream (JUCE's
    audio writers own their stream and destroy it when they finish). JUCE's FileOutputStream loses
    a short write: past a full disk or a size limit it reports success. Creates or empties the file;
    the destructor flushes, syncs and closes it. */
class CheckedFileOutput : public juce::OutputStream
{
public:
    CheckedFileOutput (const juce::File& file, juce::Result& firstFailure);
    ~CheckedFileOutput() override;

    void flush() override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 position) override;
    bool write (const void* data, size_t numBytes) override;

private:
    void writeAll (const char* data, size_t numBytes);
    void note (int error);

    juce::Result& status;
    int fd;
    juce::int64 position = 0;
    std::vector<char> pending; // written to the descriptor in large pieces
};

/** A whole file written now into a temporary file beside its target, checking every write, the flush
    and the sync, and renamed over the target later, so that a caller can make sure of the bytes
    before it changes anything. Destroyed without replaceTarget(), it leaves no trace. */
class StagedFile
{
public:
    explicit StagedFile (const juce::File& target);

    juce::Result write (const void* data, size_t numBytes);

    /** Puts the written file in the target's place; fails, changing nothing, unless write() succeeded. */
    juce::Result replaceTarget();

private:
    juce::TemporaryFile temp;
    bool written = false;
};

/** Writes `numBytes` to `file` through a StagedFile: all of it, or `file` stays as it was. */
juce::Result writeWholeFile (const juce::File& file, const void* data, size_t numBytes);
} // namespace family
