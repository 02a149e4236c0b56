/*
 * Exercises whole-file reading, staged replacement and whole-file writing on real files in a
 * temporary folder. Outcomes are checked through the result's error message, where an empty
 * message means success, and through what is on disk afterwards.
 */
#include "family/WholeFiles.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets a folder of its own: TemporaryFile supplies an unused path, SetUp makes a
// directory there, and TearDown removes it with its contents.
class WholeFiles : public ::testing::Test
{
protected:
    juce::File file (const char* name) const { return folder.getFile().getChildFile (name); }

    static void fill (const juce::File& target, size_t numBytes)
    {
        // An empty block has no data pointer, which the stream would hand to memcpy.
        const juce::MemoryBlock zeros (juce::jmax<size_t> (numBytes, 1), true);
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when fill returns.
        juce::FileOutputStream (target).write (zeros.getData(), numBytes);
    }

    juce::TemporaryFile folder;

    void SetUp() override { ASSERT_TRUE (folder.getFile().createDirectory()); }
    void TearDown() override { folder.getFile().deleteRecursively(); }
};

TEST_F (WholeFiles, ReadsRegularFilesUpToTheCapAndRefusesAnythingElseBeforeReading)
{
    // The cap is inclusive: 1000 bytes are read, 1001 refused. Only reading knows the cap, so the
    // larger file still passes checkRegularFile.
    constexpr size_t cap = 1000;
    fill (file ("at-cap"), cap);
    fill (file ("past-cap"), cap + 1);
    fill (file ("empty"), 0);
    file ("folder").createDirectory();

    struct Case
    {
        juce::File path;
        const char* readFailure; // empty: read whole
        const char* kindFailure; // what checkRegularFile says; empty: a regular file
    };
    const Case cases[] = {
        { file ("at-cap"), "", "" },
        { file ("empty"), "", "" },
        { file ("past-cap"), "is larger than 1000 bytes", "" },
        { file ("missing"), "does not exist", "does not exist" },
        { file ("folder"), "is a folder, not a file", "is a folder, not a file" },
        { juce::File ("/dev/zero"), "is not a regular file (a device, pipe or socket)", "is not a regular file (a device, pipe or socket)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path.getFullPathName());
        juce::MemoryBlock data;
        EXPECT_EQ (family::readWholeRegularFile (c.path, cap, data).getErrorMessage(), juce::String (c.readFailure));
        if (juce::String (c.readFailure).isEmpty())
        {
            // A successful read must deliver every byte; for the empty file both sizes are 0.
            EXPECT_EQ ((juce::int64) data.getSize(), c.path.getSize());
        }
        EXPECT_EQ (family::checkRegularFile (c.path).getErrorMessage(), juce::String (c.kindFailure));
    }
}

TEST_F (WholeFiles, AStagedFileChangesTheTargetOnlyWhenReplacingIt)
{
    const auto target = file ("state");
    target.replaceWithText ("old");

    family::StagedFile staged (target);
    ASSERT_TRUE (staged.write ("new", 3).wasOk());
    EXPECT_EQ (target.loadFileAsString(), "old");
    ASSERT_TRUE (staged.replaceTarget().wasOk());
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFiles), 1); // no temporary file left

    // Nothing was written to this one, so replacing must fail and leave the target's content
    // alone.
    family::StagedFile never (target);
    EXPECT_TRUE (never.replaceTarget().failed());
    EXPECT_EQ (target.loadFileAsString(), "new");
}

TEST_F (WholeFiles, AWriteIntoAMissingFolderFailsAndSaysWhy)
{
    // The parent folder was never created. Only the start of the message is compared, since the
    // reason after it may vary.
    const auto result = family::writeWholeFile (file ("missing/state"), "x", 1);
    EXPECT_TRUE (result.getErrorMessage().startsWith ("cannot be written: ")) << result.getErrorMessage();
}
} // namespace
