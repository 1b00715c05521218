/*
 * Moves a file or folder into a freedesktop.org trash by renaming it, so its content is never
 * copied. moveToTrash first picks a trash on the item's own device, the home trash or one at the
 * top of the mount, and prepares its folders. It then looks for a free name, writes the
 * ".trashinfo" record under that name and only then renames the item. A failed step ends in a
 * Result with a readable error, and a record that was already made is unlinked again.
 */
#include "app/FreedesktopTrash.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor
{
namespace
{
constexpr int maximumNameTries = 10000;

// Looks at the entry itself without following a symbolic link, so a link counts as a link and a
// dangling one still exists.
bool lstatPath (const juce::File& file, struct stat& info)
{
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
}

/** The device of the path, or of its nearest existing folder when it is not there yet. */
bool deviceOf (juce::File file, dev_t& device)
{
    struct stat info {};
    // Climbs until a folder exists, so a trash that has not been made yet reports the device it
    // would be created on. The root is its own parent, which ends the climb.
    while (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
    {
        auto parent = file.getParentDirectory();
        if (parent == file)
            return false;
        file = parent;
    }
    device = info.st_dev;
    return true;
}

/** The top folder of the mount that holds the item: the highest ancestor on its device. */
juce::File mountTopOf (const juce::File& item, dev_t device)
{
    auto top = item.getParentDirectory();
    for (;;)
    {
        auto parent = top.getParentDirectory();
        struct stat info {};
        // For /media/usb/a/b.txt with a mount at /media/usb, top starts at /media/usb/a and rises
        // to /media/usb; /media lies on another device, so /media/usb is returned.
        if (parent == top || ::stat (parent.getFullPathName().toRawUTF8(), &info) != 0 || info.st_dev != device)
            return top;
        top = parent;
    }
}

bool makeFolder (const juce::File& folder)
{
    // An existing entry is accepted here, which makes repeated calls harmless. The lstat below
    // then refuses it if it is a plain file or a symbolic link.
    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    return lstatPath (folder, info) && S_ISDIR (info.st_mode);
}

/** Makes the trash with its "files" and "info" folders; false when it cannot be used. */
bool prepareTrash (const juce::File& trash, bool makeParents)
{
    if (makeParents && ! trash.getParentDirectory().createDirectory())
        return false;
    // The order matters: mkdir makes one level at a time, so the trash must exist before its two
    // subfolders.
    return makeFolder (trash) && makeFolder (trash.getChildFile ("files")) && makeFolder (trash.getChildFile ("info"));
}

/** "$topdir/.Trash/$uid" when the shared ".Trash" is a real, sticky folder and the user's
    folder can be made there; else "$topdir/.Trash-$uid". */
juce::File chooseTopTrash (const juce::File& top)
{
    const auto uid = juce::String ((int) ::getuid());
    auto shared = top.getChildFile (".Trash");
    struct stat info {};
    if (lstatPath (shared, info) && S_ISDIR (info.st_mode) && (info.st_mode & S_ISVTX) != 0)
        if (prepareTrash (shared.getChildFile (uid), false))
            return shared.getChildFile (uid);
    // Only named here, not created; moveToTrash prepares whichever folder comes back.
    return top.getChildFile (".Trash-" + uid);
}

bool writeAll (int fd, const juce::String& text)
{
    const char* data = text.toRawUTF8();
    auto remaining = std::strlen (data);
    while (remaining > 0)
    {
        const auto written = ::write (fd, data, remaining);
        // An interrupted write is repeated, and a partial one continues behind the bytes already
        // taken.
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        remaining -= (size_t) written;
    }
    return true;
}

// The reason lands in the middle of a sentence, so pass it without a closing full stop.
juce::String failure (const juce::File& item, const juce::String& reason)
{
    return "\"" + item.getFileName() + "\" could not be moved to the trash: " + reason + ".";
}
}

FreedesktopTrash::FreedesktopTrash (Clock clockToUse)
    : clock (clockToUse ? std::move (clockToUse) : Clock ([] { return juce::Time::getCurrentTime(); }))
{
}

juce::File FreedesktopTrash::getHomeTrash()
{
    juce::String dataHome (::getenv ("XDG_DATA_HOME"));
    // An unset, empty or relative XDG_DATA_HOME falls back to the folder below the user's home.
    if (! juce::File::isAbsolutePath (dataHome))
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
    return juce::File (dataHome).getChildFile ("Trash");
}

juce::String FreedesktopTrash::encodePath (const juce::String& path)
{
    static const char* hex = "0123456789ABCDEF";
    juce::String encoded;
    // Works on UTF-8 bytes, not characters: a space becomes "%20" and "ü" becomes "%C3%BC". The
    // bytes are unsigned so that the shift gives a table index from 0 to 15.
    for (auto* byte = reinterpret_cast<const unsigned char*> (path.toRawUTF8()); *byte != 0; ++byte)
    {
        const auto c = *byte;
        if (juce::CharacterFunctions::isLetterOrDigit ((char) c) && c < 0x80)
            encoded << (char) c;
        else if (c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
            encoded << (char) c;
        else
            encoded << '%' << hex[c >> 4] << hex[c & 15];
    }
    return encoded;
}

juce::String FreedesktopTrash::formatDeletionDate (juce::Time time)
{
    // Local time without a zone; getMonth counts from 0, hence the 1 added.
    return juce::String::formatted ("%04d-%02d-%02dT%02d:%02d:%02d", time.getYear(), time.getMonth() + 1,
                                    time.getDayOfMonth(), time.getHours(), time.getMinutes(), time.getSeconds());
}

FreedesktopTrash::Result FreedesktopTrash::moveToTrash (const juce::File& item) const
{
    Result result;
    struct stat itemInfo {};
    if (item.getFullPathName().isEmpty() || ! lstatPath (item, itemInfo))
    {
        result.error = failure (item, "it no longer exists");
        return result;
    }

    auto homeTrash = getHomeTrash();
    dev_t homeDevice {};
    juce::File trash;
    juce::String infoPath;
    // A rename works only within one file system, so the home trash is used only for items on its
    // device.
    if (deviceOf (homeTrash, homeDevice) && homeDevice == itemInfo.st_dev)
    {
        if (item == homeTrash || homeTrash.isAChildOf (item) || item.isAChildOf (homeTrash))
        {
            result.error = failure (item, "it holds or lies in the trash");
            return result;
        }
        trash = homeTrash;
        infoPath = item.getFullPathName();
        if (! prepareTrash (trash, true))
        {
            result.error = failure (item, "the trash folder " + trash.getFullPathName() + " cannot be written");
            return result;
        }
    }
    else
    {
        // Another mount: its own trash, with a path relative to the mount's top.
        auto top = mountTopOf (item, itemInfo.st_dev);
        trash = chooseTopTrash (top);
        // /media/usb/a/b.txt is recorded as "a/b.txt", which stays right when the volume is
        // mounted elsewhere.
        infoPath = item.getRelativePathFrom (top);
        if (! prepareTrash (trash, false))
        {
            result.error = failure (item, "the trash folder " + trash.getFullPathName() + " cannot be written");
            return result;
        }
    }

    const auto files = trash.getChildFile ("files");
    const auto infos = trash.getChildFile ("info");
    // Built once for all tries: Path keeps the original name even when the trashed item gets a
    // numbered one.
    const auto text = "[Trash Info]\nPath=" + encodePath (infoPath) + "\nDeletionDate=" + formatDeletionDate (clock()) + "\n";

    for (int attempt = 1; attempt <= maximumNameTries; ++attempt)
    {
        // Tries "a.txt", then "a.txt.2", "a.txt.3" and so on.
        const auto name = attempt == 1 ? item.getFileName() : item.getFileName() + "." + juce::String (attempt);
        const auto target = files.getChildFile (name);
        const auto info = infos.getChildFile (name + ".trashinfo");
        struct stat existing {};
        // Needed because rename would silently replace an existing file of that name.
        if (lstatPath (target, existing))
            continue;

        // The info file is made exclusively first: it claims the name against other trashers.
        const int fd = ::open (info.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            result.error = failure (item, juce::String (std::strerror (errno)) + " (" + infos.getFullPathName() + ")");
            return result;
        }
        const bool written = writeAll (fd, text);
        // The close comes first in the condition so that the descriptor is released even after a
        // failed write; its own error counts as a failed write too.
        if (::close (fd) != 0 || ! written)
        {
            ::unlink (info.getFullPathName().toRawUTF8());
            result.error = failure (item, "its information file could not be written");
            return result;
        }

        if (::rename (item.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        {
            // Saved at once, because the unlink that follows may overwrite errno.
            const auto error = errno;
            ::unlink (info.getFullPathName().toRawUTF8());
            if (error == EEXIST || error == ENOTEMPTY)
                continue;   // the name was taken meanwhile
            result.error = failure (item, std::strerror (error));
            return result;
        }

        result.ok = true;
        result.trashedFile = target;
        return result;
    }

    result.error = failure (item, "no free name was found in the trash");
    return result;
}
}
