#pragma once

#include "render/RenderOptions.h"

#include <vector>

namespace render
{
/** Throws UsageError, before anything is read or written, when a file the command writes (an output,
    the saved state) is the same file as any other it reads or writes: compared as the file system
    sees them (device and inode, links followed), so no other name for a file gets past. */
void checkDistinctFiles (const Options& options, const std::vector<Job>& jobs);
} // namespace render
