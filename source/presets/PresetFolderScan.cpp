#include "PresetFolderScan.h"

#include <zuvo_utilities/zuvo_utilities.h>

#include <dirent.h>

#include <filesystem>
#include <memory>
#include <optional>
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

/** The names in a folder as the file system gives them, "." and ".." left out, in its order;
    reading stops after maxNames. JUCE's own listing is not used: it copies each name as UTF-8
    without its length, and a name whose bytes are not UTF-8 (a Latin-1 "\xe0", say) makes that
    copy write past its buffer. */
std::vector<std::string> listFolder (const juce::File& folder, int maxNames)
{
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*) (DIR*)> dir (opendir (folder.getFullPathName().toRawUTF8()), closedir);
    if (dir == nullptr)
        return names;

    while ((int) names.size() < maxNames)
    {
        const auto* entry = readdir (dir.get());
        if (entry == nullptr)
            break;
        const std::string name (entry->d_name);
        if (name != "." && name != "..")
            names.push_back (name);
    }
    return names;
}

/** The name as text, or nothing when its bytes are not UTF-8: such a file cannot be named in
    the preset list, nor found again by its name. */
std::optional<juce::String> nameText (const std::string& bytes)
{
    if (! zuvo::FileNameText::isStrictUtf8 (bytes))
        return std::nullopt;
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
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

        for (const auto& bytes : listFolder (folder, maxEntries - result.entriesSeen + 1))
        {
            if (result.entriesSeen >= maxEntries)
            {
                result.cut = exhausted = true;
                break;
            }
            ++result.entriesSeen;

            const auto name = nameText (bytes);
            if (! name.has_value() || name->startsWithChar ('.'))
                continue;

            // Not getChildFile: it reads a name that begins with "~" as a home folder.
            const juce::File file (folder.getFullPathName() + separator + *name);
            if (! file.isDirectory())
            {
                folders[index].children.push_back ({ prefix + *name, -1 });
                continue;
            }
            if (depth >= maxDepth)
            {
                result.cut = true;
                continue;
            }
            if (! entered.insert (resolvedPath (file)).second)
                continue;

            folders[index].children.push_back ({ {}, (int) folders.size() });
            folders.push_back ({ file, prefix + *name, depth + 1, {} });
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
