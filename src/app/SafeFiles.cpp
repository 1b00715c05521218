/*
 * Checks names before they become paths, and replaces files by writing a temporary sibling and
 * renaming it over the target. Text goes through the byte writer, which relies on the checked
 * stream to notice any byte the file system did not take; only after a good close does the rename
 * happen. Moves use hard links so that a taken name is detected by the system call itself. The
 * cleanup recognises leftovers by the same name pattern the temporary names are built from.
 */
#include "app/SafeFiles.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor::SafeFiles
{
namespace
{
const juce::String temporaryExtension { ".tmp" };

// Lower case only, matching the digits makeTemporarySibling produces.
bool isHexTag (const juce::String& tag)
{
    return tag.length() == 8 && tag.containsOnly ("0123456789abcdef");
}

/** Copies into a file that must not exist yet (O_EXCL); on another file system link() fails. */
bool copyToNewFile (const juce::File& source, const juce::File& target)
{
    const int fd = ::open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;

    juce::FileInputStream in (source);
    bool ok = in.openedOk();
    char buffer[65536];
    while (ok && ! in.isExhausted())
    {
        const auto numRead = in.read (buffer, (int) sizeof (buffer));
        ok = numRead >= 0 && ::write (fd, buffer, (size_t) numRead) == (ssize_t) numRead;
    }
    // close() stands first so that the descriptor is released even when the copy has already
    // failed.
    ok = ::close (fd) == 0 && ok;
    // O_EXCL proved that this call created the target, so the deletion cannot hit a file that was
    // there before.
    if (! ok)
        target.deleteFile();
    return ok;
}
}

// Looser than isFileNameCharacter: "a:b" passes here, though toPlainFileName would drop the colon.
bool isPlainFileName (const juce::String& name)
{
    if (name.isEmpty() || name.startsWithChar ('.'))
        return false;

    for (auto c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;

    return true;
}

bool isFileNameCharacter (juce::juce_wchar character)
{
    return character >= 0x20 && character != 0x7f && juce::String ("/?<>\\:*|\"").indexOfChar (character) < 0;
}

juce::String toPlainFileName (const juce::String& text)
{
    juce::String kept;
    for (auto character : text)
        if (isFileNameCharacter (character))
            kept << juce::String::charToString (character);
    // Trimming comes after the dropping, because a removed character can expose a dot: "/.x" first
    // becomes ".x", then "x". A dot at the end stays.
    return kept.trimCharactersAtStart (". ").trimEnd();
}

// stat() follows symbolic links, so a link and its destination count as the same file. If either
// path is missing the answer is false.
bool isSameFile (const juce::File& a, const juce::File& b)
{
    struct stat first {}, second {};
    return ::stat (a.getFullPathName().toRawUTF8(), &first) == 0
        && ::stat (b.getFullPathName().toRawUTF8(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

juce::File resolveChildFile (const juce::File& folder, const juce::String& name)
{
    if (! isPlainFileName (name) || folder == juce::File())
        return {};

    const auto candidate = folder.getChildFile (name);
    if (candidate.getParentDirectory() != folder)
        return {};

    // An exact match wins; the folder is searched for another letter case only when there is none,
    // and sub-folders count as matches too.
    if (! candidate.exists())
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            if (entry.getFile().getFileName().equalsIgnoreCase (name))
                return entry.getFile();
    }
    return candidate;
}

// Only picks a free name and creates nothing. Padding keeps the tag at eight digits, as isHexTag
// demands: 0x1a2b for "a.xml" gives ".a.xml.00001a2b.tmp".
juce::File makeTemporarySibling (const juce::File& target)
{
    auto& random = juce::Random::getSystemRandom();
    for (;;)
    {
        const auto tag = juce::String::toHexString (random.nextInt()).paddedLeft ('0', 8);
        const auto candidate = target.getSiblingFile ("." + target.getFileName() + "." + tag + temporaryExtension);
        if (! candidate.exists())
            return candidate;
    }
}

// At least one byte is allocated so that the buffer pointer is real, while bufferSize keeps the 0
// that makes writes bypass the buffer.
CheckedFileOutputStream::CheckedFileOutputStream (const juce::File& file, size_t size)
    : buffer (juce::jmax (size, (size_t) 1)), bufferSize (size)
{
    // O_TRUNC discards existing content as soon as the stream is constructed, before any write.
    fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        error = errno;
}

CheckedFileOutputStream::~CheckedFileOutputStream()
{
    close();
}

// Unlike wasOk(), which turns false once the file is closed, this still answers ok after a
// successful close.
juce::Result CheckedFileOutputStream::getStatus() const
{
    return error == 0 ? juce::Result::ok() : juce::Result::fail (juce::String (::strerror (error)));
}

bool CheckedFileOutputStream::writeOut (const char* data, size_t numBytes)
{
    while (numBytes > 0 && wasOk())
    {
        const auto written = ::write (fd, data, numBytes);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            // write() gives 0 or a short count once the disk is full; asked for the rest, -1 and
            // ENOSPC. Either way the bytes are not in the file.
            error = written < 0 ? errno : ENOSPC;
            break;
        }
        // A short count is not yet a failure: if 4 of 10 bytes were taken, the loop asks for the
        // other 6.
        data += written;
        numBytes -= (size_t) written;
    }
    return wasOk();
}

// True may mean merely buffered, so a full disk can show up at a later write or at close(). With
// the default 16384 and 16300 bytes waiting, 100 more do not fit: the 16300 go out first to keep
// the order, then the 100 directly.
bool CheckedFileOutputStream::write (const void* data, size_t numBytes)
{
    if (! wasOk())
        return false;
    position += (juce::int64) numBytes;
    if (buffered + numBytes <= bufferSize)
    {
        std::memcpy (buffer + buffered, data, numBytes);
        buffered += numBytes;
        return true;
    }
    const auto pending = std::exchange (buffered, (size_t) 0);
    return writeOut (buffer, pending) && writeOut (static_cast<const char*> (data), numBytes);
}

bool CheckedFileOutputStream::flushChecked()
{
    // The count is cleared before writing, so a failed flush is not repeated by close() or the
    // destructor, which would put bytes in the file twice.
    const auto pending = std::exchange (buffered, (size_t) 0);
    // fsync() gives EINVAL for files that do not support syncing, which does not count as a lost
    // write.
    if (writeOut (buffer, pending) && ::fsync (fd) != 0 && errno != EINVAL)
        error = errno;
    return wasOk();
}

// A second call returns false even if the first succeeded, so the first result is the one to keep.
bool CheckedFileOutputStream::close()
{
    if (fd < 0)
        return false;
    flushChecked();
    // Some file systems (NFS) report a failed write only when the file is closed.
    if (::close (fd) != 0 && error == 0)
        error = errno;
    fd = -1;
    return error == 0;
}

bool writeBytesAtomically (const juce::File& target, const void* data, size_t numBytes)
{
    if (! target.getParentDirectory().createDirectory())
        return false;

    const auto temp = makeTemporarySibling (target);
    CheckedFileOutputStream out (temp);
    // close() must succeed before the rename, since it writes out the last buffered bytes. Zero
    // bytes skip write(), so data may then be null and the target becomes an empty file.
    const bool written = out.openedOk() && (numBytes == 0 || out.write (data, numBytes)) && out.close();
    // A rename within one folder: the target is either the old file or the whole new one.
    if (written && temp.replaceFileIn (target))
        return true;
    temp.deleteFile();
    return false;
}

juce::File moveToFreshName (const juce::File& source, const juce::File& folder)
{
    if (! source.existsAsFile() || ! folder.isDirectory())
        return {};

    const auto stem = source.getFileNameWithoutExtension();
    const auto extension = source.getFileExtension();
    // Tries the plain name, then " (2)" up to " (9999)", and gives up with an invalid File.
    for (int number = 1; number < 10000; ++number)
    {
        const auto name = number == 1 ? source.getFileName() : stem + " (" + juce::String (number) + ")" + extension;
        const auto candidate = folder.getChildFile (name);
        // link() refuses an existing name, so a file that appears meanwhile is never replaced.
        if (::link (source.getFullPathName().toRawUTF8(), candidate.getFullPathName().toRawUTF8()) == 0)
        {
            // The file has both names until this deletion, so it is never without one.
            source.deleteFile();
            return candidate;
        }
        if (errno == EEXIST)
            continue;
        // A hard link cannot cross file systems, so the file is copied instead, and the source is
        // deleted only after the copy succeeded.
        if (errno == EXDEV)
            return copyToNewFile (source, candidate) ? (source.deleteFile(), candidate) : juce::File();
        return {};
    }
    return {};
}

bool isStaleTemporary (const juce::File& file)
{
    const auto name = file.getFileName();
    if (name.startsWithChar ('.') && name.endsWith (temporaryExtension))
    {
        const auto body = name.dropLastCharacters (temporaryExtension.length());
        const auto tag = body.fromLastOccurrenceOf (".", false, false);
        // Demands at least one character of target name between the dots: ".x.0123abcd" has length
        // 11, above 8 + 2, while "..0123abcd" has 10 and is refused.
        return body.length() > tag.length() + 2 && isHexTag (tag);
    }

    // The framework's TemporaryFile: "<stem>_temp<8 hex digits><ext>" beside "<stem><ext>".
    const auto stem = file.getFileNameWithoutExtension();
    const auto at = stem.lastIndexOf ("_temp");
    // "_temp" has five characters: in "Trace_temp0a1b2c3d" it starts at 5, and the tag at 10. The
    // check for the sibling below spares a lone file of this shape, which may be the only copy.
    if (at <= 0 || ! isHexTag (stem.substring (at + 5)))
        return false;
    return file.getSiblingFile (stem.substring (0, at) + file.getFileExtension()).existsAsFile();
}

// The search includes hidden files, as it must, because the temporaries begin with a dot. Files
// that cannot be deleted are skipped and not counted.
int removeStaleTemporaries (const juce::File& folder)
{
    int removed = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        if (isStaleTemporary (entry.getFile()) && entry.getFile().deleteFile())
            ++removed;
    return removed;
}

bool writeTextAtomically (const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    // sizeInBytes() includes the terminating zero, which must not reach the file; empty text
    // therefore writes zero bytes.
    return writeBytesAtomically (target, utf8.getAddress(), utf8.sizeInBytes() - 1);
}
}
