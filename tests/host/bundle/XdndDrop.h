#pragma once

#include <functional>
#include <string>
#include <vector>

namespace arvo::test
{
/** Drops the files on what a window of the host shows, through the X drag-and-drop protocol (as
    a file manager does): on the innermost window below it that takes drops, which is where a
    plug-in's embedded editor takes them. A connection and a source window of its own offer the
    files as "text/uri-list"; pump runs the host's message loop while the target answers.
    Returns an empty text when the target finished the drop, else what went wrong. */
std::string dropFilesOnWindow (unsigned long hostWindow, const std::vector<std::string>& paths,
                               const std::function<void()>& pump, int timeoutMilliseconds = 10000);
} // namespace arvo::test
