#include "render/DistinctFiles.h"

#include <sys/stat.h>

namespace render
{
namespace
{
/** A file as the file system knows it; one not there yet is its folder's identity and its name. */
struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;
    juce::String nameInFolder;

    bool operator== (const Identity& other) const
    {
        return device == other.device && inode == other.inode && nameInFolder == other.nameInFolder;
    }
};

Identity identityOf (const juce::File& file)
{
    struct stat status {};
    if (::stat (file.getFullPathName().toRawUTF8(), &status) == 0)
        return { status.st_dev, status.st_ino, {} };
    if (::stat (file.getParentDirectory().getFullPathName().toRawUTF8(), &status) == 0)
        return { status.st_dev, status.st_ino, file.getFileName() };
    return { 0, 0, file.getFullPathName() }; // in a folder still to be made: only its path says where
}

struct Use
{
    juce::File file;
    const char* role;
    bool written;
    Identity identity;
};

void add (std::vector<Use>& uses, const juce::File& file, const char* role, bool written)
{
    if (file != juce::File())
        uses.push_back ({ file, role, written, identityOf (file) });
}
} // namespace

void checkDistinctFiles (const Options& options, const std::vector<Job>& jobs)
{
    std::vector<Use> uses;
    add (uses, options.stateOut, "saved state", true); // first, so that a clash names it as what replaces
    for (const auto& job : jobs)
    {
        add (uses, job.input, "input file", false);
        add (uses, job.output, "output", true);
    }
    add (uses, options.sidechain, "sidechain file", false);
    // Saving over the state file read is an update in place: it is read whole before anything is written.
    if (! (options.stateIn != juce::File() && identityOf (options.stateIn) == identityOf (options.stateOut)))
        add (uses, options.stateIn, "state file", false);

    for (size_t i = 0; i < uses.size(); ++i)
        for (size_t j = 0; j < uses.size(); ++j)
        {
            const auto& written = uses[i];
            const auto& other = uses[j];
            if (i != j && written.written && written.identity == other.identity)
                throw UsageError (std::string (written.role) + " " + written.file.getFullPathName().toStdString() + " would replace the "
                                  + other.role + " " + other.file.getFullPathName().toStdString());
        }
}
} // namespace render
