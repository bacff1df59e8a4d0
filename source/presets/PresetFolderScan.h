#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Finds the preset files below the preset folder, within a bound: the folder may hold links to
    large trees (a link to /usr), and the scan runs on the host's and the message thread.

    Links are followed, to files and to folders, but every folder is entered once (a link back up
    ends there). Names beginning with a period are neither listed nor entered. At most maxDepth
    folder levels below the folder are entered, and at most maxEntries entries (files and folders)
    are looked at in all, nearer levels first, so the user's own presets near the top are found
    before a deep tree uses up the bound. The files are then given depth first, each folder's in
    the order the file system lists them, so a sub-folder's presets follow each other. */
class PresetFolderScan
{
public:
    static constexpr int defaultMaxDepth = 8;
    static constexpr int defaultMaxEntries = 5000;

    struct Result
    {
        /** The files' paths relative to the folder. */
        std::vector<juce::String> names;
        /** How many entries were looked at (at most maxEntries). */
        int entriesSeen = 0;
        /** Whether the bound left entries unseen or folders unentered. */
        bool cut = false;
    };

    static Result scan (const juce::File& folder, int maxDepth = defaultMaxDepth, int maxEntries = defaultMaxEntries);
};
