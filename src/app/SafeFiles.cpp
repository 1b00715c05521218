#include "app/SafeFiles.h"

namespace vantor::SafeFiles
{
bool isPlainFileName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;

    for (auto c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return false;

    return true;
}

juce::File resolveChildFile (const juce::File& folder, const juce::String& name)
{
    if (! isPlainFileName (name) || folder == juce::File())
        return {};

    const auto candidate = folder.getChildFile (name);
    if (candidate.getParentDirectory() != folder)
        return {};

    if (! candidate.exists())
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            if (entry.getFile().getFileName().equalsIgnoreCase (name))
                return entry.getFile();
    }
    return candidate;
}

bool writeBytesAtomically (const juce::File& target, const void* data, size_t numBytes)
{
    if (! target.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temp (target);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return false;
        if (numBytes > 0 && ! out.write (data, numBytes))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}

bool writeTextAtomically (const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    return writeBytesAtomically (target, utf8.getAddress(), utf8.sizeInBytes() - 1);
}
}
