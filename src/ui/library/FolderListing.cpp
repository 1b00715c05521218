/*
 * Lists one folder through next(): the first call runs readFolder(), which fills and sorts a
 * vector, and calls then hand out one element at a time until nextEntry reaches the end. The
 * static pair readStamp() and isSettled() shares no state with a pass; a caller can use it to
 * learn whether a folder has changed since a stamp was taken.
 */
#include "ui/library/FolderListing.h"

#include <algorithm>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

namespace
{
// Longer than the coarsest time stamp of a file system the library may sit on (FAT: 2 s).
constexpr std::int64_t settledAfterNs = 3'000'000'000LL;
}

FolderListing::FolderListing (const juce::String& folderPath) : folder (folderPath) {}

bool FolderListing::next (juce::String& name, bool& isFolder)
{
    if (! read)
        readFolder();
    if (nextEntry >= entries.size())
        return false;

    name = entries[nextEntry].name;
    isFolder = entries[nextEntry].isFolder;
    ++nextEntry;
    return true;
}

void FolderListing::readFolder()
{
    // Set before the folder is opened, so a failed attempt is not repeated: later calls find no
    // entries and return false.
    read = true;
    auto* directory = ::opendir (folder.toRawUTF8());
    if (directory == nullptr)
        return;

    while (auto* entry = ::readdir (directory))
    {
        const char* raw = entry->d_name;
        if (raw[0] == '.' || ! juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw)))
            continue;

        bool isDirectory = false;
        if (entry->d_type == DT_DIR || entry->d_type == DT_REG)
        {
            isDirectory = entry->d_type == DT_DIR;
        }
        else
        {
            // Links and file systems that do not report types: ask about the target.
            struct stat info {};
            const auto path = folder + "/" + juce::String::fromUTF8 (raw);
            // stat() follows links, so a link to a folder counts as a folder and a dangling link
            // is left out.
            if (::stat (path.toRawUTF8(), &info) != 0)
                continue;
            isDirectory = S_ISDIR (info.st_mode);
        }
        entries.push_back ({ juce::String::fromUTF8 (raw), isDirectory });
    }
    ::closedir (directory);

    // Names that differ in case alone keep one order between passes.
    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
    {
        const auto order = a.name.compareIgnoreCase (b.name);
        // For "a" and "A" the first comparison gives 0, and the second puts "A" first because its
        // character code is lower.
        return order != 0 ? order < 0 : a.name.compare (b.name) < 0;
    });
}

bool FolderListing::Stamp::operator== (const Stamp& other) const
{
    return exists == other.exists && device == other.device && inode == other.inode && modifiedNs == other.modifiedNs;
}

FolderListing::Stamp FolderListing::readStamp (const juce::String& folderPath)
{
    Stamp stamp;
    struct stat info {};
    if (::stat (folderPath.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode))
    {
        stamp.exists = true;
        stamp.device = (std::uint64_t) info.st_dev;
        stamp.inode = (std::uint64_t) info.st_ino;
        stamp.modifiedNs = (std::int64_t) info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec;
    }
    return stamp;
}

bool FolderListing::isSettled (const Stamp& stamp)
{
    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    const auto nowNs = (std::int64_t) now.tv_sec * 1'000'000'000LL + now.tv_nsec;
    // A stamp of 10.0 s is not yet settled at 13.0 s, as the gap must exceed three seconds; a time
    // in the future gives a negative gap and is not settled either.
    return stamp.exists && nowNs - stamp.modifiedNs > settledAfterNs;
}
