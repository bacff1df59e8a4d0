#include "PresetFolderScan.h"

#include <filesystem>
#include <set>

namespace
{
/** The folder's path with every link resolved, to tell two ways to one folder apart from two
    folders; the path as given when it cannot be resolved. */
std::string resolvedPath (const juce::File& folder)
{
    std::error_code error;
    const auto path = std::filesystem::u8path (folder.getFullPathName().toStdString());
    const auto resolved = std::filesystem::canonical (path, error);
    return error ? path.u8string() : resolved.u8string();
}

struct Folder
{
    juce::File file;
    juce::String relativePath;
    int depth = 0;

    /** A file (folder < 0) or a sub-folder (its index), in the order they were listed. */
    struct Child
    {
        juce::String relativePath;
        int folder = -1;
    };
    std::vector<Child> children;
};
} // namespace

PresetFolderScan::Result PresetFolderScan::scan (const juce::File& root, int maxDepth, int maxEntries)
{
    Result result;
    std::vector<Folder> folders { { root, {}, 0, {} } };
    std::set<std::string> entered { resolvedPath (root) };
    const auto separator = juce::File::getSeparatorString();

    // Breadth first: folders are entered in the order they were found, level by level.
    bool exhausted = false;
    for (std::size_t index = 0; index < folders.size() && ! exhausted; ++index)
    {
        const auto folder = folders[index].file;
        const auto prefix = folders[index].relativePath.isEmpty() ? juce::String() : folders[index].relativePath + separator;
        const auto depth = folders[index].depth;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            if (result.entriesSeen >= maxEntries)
            {
                result.cut = exhausted = true;
                break;
            }
            ++result.entriesSeen;

            const auto name = entry.getFile().getFileName();
            if (name.startsWithChar ('.'))
                continue;

            if (! entry.isDirectory())
            {
                folders[index].children.push_back ({ prefix + name, -1 });
                continue;
            }
            if (depth >= maxDepth)
            {
                result.cut = true;
                continue;
            }
            if (! entered.insert (resolvedPath (entry.getFile())).second)
                continue;

            folders[index].children.push_back ({ {}, (int) folders.size() });
            folders.push_back ({ entry.getFile(), prefix + name, depth + 1, {} });
        }
    }

    // Depth first through what was found: each folder's files and sub-folders in listing order.
    std::vector<std::pair<int, std::size_t>> path { { 0, 0 } };
    while (! path.empty())
    {
        auto& [folder, next] = path.back();
        const auto& children = folders[(std::size_t) folder].children;
        if (next == children.size())
        {
            path.pop_back();
            continue;
        }
        const auto& child = children[next++];
        if (child.folder < 0)
            result.names.push_back (child.relativePath);
        else
            path.emplace_back (child.folder, 0);
    }
    return result;
}
