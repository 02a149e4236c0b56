/*
 * Reads and writes whole files through POSIX descriptors and turns failures into phrases a caller
 * can put after a file's name. Reading opens first, checks kind and size on the descriptor, then
 * loops to the end of the file. Writing goes through StagedFile, which fills a temporary file by
 * way of CheckedFileOutput and moves it over the target in a separate step; writeWholeFile runs
 * both.
 */
#include "family/WholeFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace family
{
namespace
{
constexpr size_t oneMegabyte = 1 << 20;
constexpr size_t bufferBytes = 1 << 16;

juce::String sizeText (size_t bytes)
{
    // Only exact multiples are shortened: 1048576 gives "1 MB", 1572864 stays "1572864 bytes".
    if (bytes >= oneMegabyte && bytes % oneMegabyte == 0)
        return juce::String (bytes / oneMegabyte) + " MB";
    return juce::String (bytes) + " bytes";
}

juce::Result failureFromErrno (int error)
{
    // ENOTDIR means an earlier part of the path is not a folder, so the file cannot exist either.
    if (error == ENOENT || error == ENOTDIR)
        return juce::Result::fail ("does not exist");
    return juce::Result::fail ("cannot be read: " + juce::String (std::strerror (error)));
}

juce::Result kindOf (const struct stat& status)
{
    if (S_ISREG (status.st_mode))
        return juce::Result::ok();
    if (S_ISDIR (status.st_mode))
        return juce::Result::fail ("is a folder, not a file");
    return juce::Result::fail ("is not a regular file (a device, pipe or socket)");
}

/** Closes the descriptor whatever way the read ends. */
struct Descriptor
{
    explicit Descriptor (int d) : fd (d) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    // A copy would close the same descriptor number twice.
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;
    int fd;
};
} // namespace

juce::Result checkRegularFile (const juce::File& file)
{
    struct stat status {};
    if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0)
        return failureFromErrno (errno);
    return kindOf (status);
}

juce::Result readWholeRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& data)
{
    // Non-blocking, so that opening a pipe with no writer returns at once and can be refused.
    const Descriptor in (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (in.fd < 0)
        return failureFromErrno (errno);

    struct stat status {};
    if (::fstat (in.fd, &status) != 0)
        return failureFromErrno (errno);
    if (const auto kind = kindOf (status); kind.failed())
        return kind;
    const auto tooLarge = juce::Result::fail ("is larger than " + sizeText (maxBytes));
    if ((unsigned long long) status.st_size > maxBytes)
        return tooLarge;

    // One spare byte lets an unchanged file end the loop without growing the buffer: for 100 bytes
    // the buffer is 101, the first read can fill 100 and the next returns 0.
    data.setSize ((size_t) status.st_size + 1);
    size_t filled = 0;
    while (filled < data.getSize())
    {
        const auto n = ::read (in.fd, static_cast<char*> (data.getData()) + filled, data.getSize() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failureFromErrno (errno);
        if (n == 0)
            break;
        filled += (size_t) n;
        // Must come before the growth below. With a limit of 1000 and a reported size of 600, the
        // buffer goes from 601 to 1001, and filling byte 1001 proves the file too large.
        if (filled > maxBytes)
            return tooLarge;
        if (filled == data.getSize()) // grown since the size was taken
            data.setSize (juce::jmin (data.getSize() * 2, maxBytes + 1));
    }
    // Trims the spare room, and also fits a file that shrank while it was read.
    data.setSize (filled);
    return juce::Result::ok();
}

// `firstFailure` should arrive as ok: it is not reset here, and writeAll writes nothing once it
// holds a failure.
CheckedFileOutput::CheckedFileOutput (const juce::File& file, juce::Result& firstFailure)
    : status (firstFailure)
    , fd (::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644))
{
    if (fd < 0)
        note (errno);
    pending.reserve (bufferBytes);
}

// Errors can surface as late as the sync or the close, so the caller's result is final only after
// destruction.
CheckedFileOutput::~CheckedFileOutput()
{
    flush();
    if (fd < 0)
        return;
    if (::fsync (fd) != 0)
        note (errno);
    if (::close (fd) != 0)
        note (errno);
}

void CheckedFileOutput::flush()
{
    writeAll (pending.data(), pending.size());
    pending.clear();
}

juce::int64 CheckedFileOutput::getPosition()
{
    return position;
}

bool CheckedFileOutput::setPosition (juce::int64 newPosition)
{
    // Pending bytes belong at the old offset, so they must go out before the seek.
    flush();
    if (fd >= 0 && ::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
        note (errno);
    position = newPosition;
    return status.wasOk();
}

bool CheckedFileOutput::write (const void* data, size_t numBytes)
{
    // Keeps the bytes in order, since a large block bypasses the buffer. With 60000 bytes pending,
    // 10000 more exceed 65536, so the old ones are written first and the new ones buffered.
    if (pending.size() + numBytes > bufferBytes)
        flush();
    const auto* bytes = static_cast<const char*> (data);
    if (numBytes >= bufferBytes)
        writeAll (bytes, numBytes);
    else
        pending.insert (pending.end(), bytes, bytes + numBytes);
    position += (juce::int64) numBytes;
    // True means no failure so far; buffered bytes can still fail later.
    return status.wasOk();
}

void CheckedFileOutput::writeAll (const char* data, size_t numBytes)
{
    // A write may take fewer bytes than it was given; the next one then says why.
    while (numBytes > 0 && fd >= 0 && status.wasOk())
    {
        const auto n = ::write (fd, data, numBytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // A return of 0 sets no errno, so EIO stands in for the reason.
            note (n < 0 ? errno : EIO);
            return;
        }
        data += n;
        numBytes -= (size_t) n;
    }
}

void CheckedFileOutput::note (int error)
{
    if (status.wasOk())
        status = juce::Result::fail (std::strerror (error));
}

StagedFile::StagedFile (const juce::File& target)
    : temp (target)
{
}

juce::Result StagedFile::write (const void* data, size_t numBytes)
{
    // Outlives the stream, whose destructor may still record a failure here; that is why write's
    // own return value is not used.
    auto status = juce::Result::ok();
    CheckedFileOutput (temp.getFile(), status).write (data, numBytes); // flushed, synced and closed at once
    written = status.wasOk();
    return written ? status : juce::Result::fail ("cannot be written: " + status.getErrorMessage());
}

juce::Result StagedFile::replaceTarget()
{
    if (! written)
        return juce::Result::fail ("was not written completely");
    if (! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot be replaced");
    // The temporary file has been moved away, so another replacement needs a new write() first.
    written = false;
    return juce::Result::ok();
}

juce::Result writeWholeFile (const juce::File& file, const void* data, size_t numBytes)
{
    StagedFile staged (file);
    const auto written = staged.write (data, numBytes);
    return written.failed() ? written : staged.replaceTarget();
}
} // namespace family
