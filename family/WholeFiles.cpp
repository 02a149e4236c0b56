#include "family/WholeFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace family
{
namespace
{
juce::String errorText (int error)
{
    return juce::String (std::strerror (error));
}

/** Closes the descriptor on every way out. */
struct Descriptor
{
    explicit Descriptor (int fd) : handle (fd) {}
    ~Descriptor()
    {
        if (handle >= 0)
            ::close (handle);
    }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int handle;
};

FileWrite failure (const juce::String& problem)
{
    return { FileWrite::failed, problem };
}
} // namespace

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, std::size_t maxBytes, juce::String& problem)
{
    // Non-blocking, so that opening a pipe returns at once and the type check below refuses it.
    const Descriptor fd (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.handle < 0)
    {
        problem = "cannot be read (" + errorText (errno) + ")";
        return std::nullopt;
    }

    struct stat info {};
    if (::fstat (fd.handle, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        problem = "is not a regular file";
        return std::nullopt;
    }
    if ((std::size_t) info.st_size > maxBytes)
    {
        problem = "is too large (over " + juce::File::descriptionOfSizeInBytes ((juce::int64) maxBytes) + ")";
        return std::nullopt;
    }

    // One byte more than allowed shows a file that grew after the check.
    juce::MemoryBlock bytes (maxBytes + 1);
    std::size_t total = 0;
    while (total < bytes.getSize())
    {
        const auto got = ::read (fd.handle, static_cast<char*> (bytes.getData()) + total, bytes.getSize() - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            problem = "cannot be read (" + errorText (errno) + ")";
            return std::nullopt;
        }
        if (got == 0)
            break;
        total += (std::size_t) got;
    }
    if (total > maxBytes)
    {
        problem = "is too large (over " + juce::File::descriptionOfSizeInBytes ((juce::int64) maxBytes) + ")";
        return std::nullopt;
    }
    bytes.setSize (total);
    return bytes;
}

FileWrite renameWithoutReplacing (const juce::File& from, const juce::File& to)
{
    const auto fromPath = from.getFullPathName();
    const auto toPath = to.getFullPathName();
    if (::renameat2 (AT_FDCWD, fromPath.toRawUTF8(), AT_FDCWD, toPath.toRawUTF8(), RENAME_NOREPLACE) == 0)
        return { FileWrite::written, {} };
    if (errno == EEXIST)
        return { FileWrite::targetExists, {} };
    if (errno != EINVAL && errno != ENOSYS)
        return failure ("cannot write " + toPath + " (" + errorText (errno) + ")");

    // A file system without the one-step form: a hard link fails just as well on an existing name.
    if (::link (fromPath.toRawUTF8(), toPath.toRawUTF8()) != 0)
        return errno == EEXIST ? FileWrite { FileWrite::targetExists, {} } : failure ("cannot write " + toPath + " (" + errorText (errno) + ")");
    if (! from.deleteFile())
        return failure ("wrote " + toPath + " but cannot remove " + fromPath);
    return { FileWrite::written, {} };
}

FileWrite writeWholeFile (const juce::File& target, const juce::String& text, bool mayReplace)
{
    const auto folder = target.getParentDirectory();
    if (const auto made = folder.createDirectory(); made.failed() || ! folder.isDirectory())
        return failure ("cannot make the folder " + folder.getFullPathName() + " (" + made.getErrorMessage() + ")");

    // mkstemp rather than JUCE's TemporaryFile: its name comes from a shared random generator and
    // the file is not created exclusively, so two instances saving at once could share one
    // temporary file and interleave their bytes.
    auto pathTemplate = folder.getChildFile ("." + target.getFileName() + ".XXXXXX").getFullPathName().toStdString();
    const Descriptor fd (::mkstemp (pathTemplate.data()));
    if (fd.handle < 0)
        return failure ("cannot write in " + folder.getFullPathName() + " (" + errorText (errno) + ")");
    const juce::File temporary (juce::String::fromUTF8 (pathTemplate.c_str()));

    const auto* bytes = text.toRawUTF8();
    auto remaining = text.getNumBytesAsUTF8();
    while (remaining > 0)
    {
        const auto wrote = ::write (fd.handle, bytes, remaining);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
        {
            const auto error = errno;
            temporary.deleteFile();
            return failure ("cannot write in " + folder.getFullPathName() + " (" + errorText (error) + ")");
        }
        bytes += wrote;
        remaining -= (size_t) wrote;
    }
    // On the disk before the rename, so that a crash leaves the old file or the new one, whole.
    if (::fsync (fd.handle) != 0)
    {
        const auto error = errno;
        temporary.deleteFile();
        return failure ("cannot write in " + folder.getFullPathName() + " (" + errorText (error) + ")");
    }

    auto result = mayReplace ? (::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0
                                    ? FileWrite { FileWrite::written, {} }
                                    : failure ("cannot replace " + target.getFullPathName() + " (" + errorText (errno) + ")"))
                             : renameWithoutReplacing (temporary, target);
    if (result.outcome != FileWrite::written)
        temporary.deleteFile();
    return result;
}
} // namespace family
