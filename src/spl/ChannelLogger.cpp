#include "spl/ChannelLogger.h"

#include "app/Localiser.h"
#include "app/SafeFiles.h"
#include "spl/LogInterpreter.h"
#include "spl/LogText.h"
#include "spl/LogTimes.h"

#include <algorithm>

namespace
{
constexpr int bufferSize = 16384;
// Rows and notes reach the file system as they are written (a crash of the program loses
// nothing); the disk itself is synced at most once a second (a power cut loses at most that).
constexpr juce::uint32 syncInterval = 1000;   // ms

/** A device or channel name as part of a file name: separators and control characters become "_". */
juce::String plainPart (const juce::String& name)
{
    juce::String out;
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        out << (c == '/' || c == '\\' || c < 0x20 || c == 0x7f ? juce::String ("_") : juce::String::charToString (c));
    }
    return out;
}

/** An unbuffered stream: each write goes to the file system at once. */
std::unique_ptr<juce::FileOutputStream> openFresh (const juce::File& file)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file, 0);
    return stream->openedOk() ? std::move (stream) : nullptr;
}
}

ChannelLogger::ChannelLogger (Delegate& owner, std::unique_ptr<StandardHeader> header)
    : delegate (owner), summary (std::move (header))
{
}

ChannelLogger::~ChannelLogger() = default;

juce::String ChannelLogger::ask (int code) const
{
    juce::var value;
    delegate.getValue (const_cast<ChannelLogger*> (this), code, value);
    return value.toString();
}

juce::File ChannelLogger::sideFile (const juce::File& base, const char* suffix)
{
    return base.getSiblingFile (base.getFileNameWithoutExtension() + suffix);
}

juce::File ChannelLogger::getDataFile() const
{
    return sideFile (baseFile, "_data.txt");
}

juce::File ChannelLogger::firstFreeName() const
{
    // "<time>.<device>.<channel>.txt", then "...(1).txt", "...(2).txt": the first name whose
    // final file and data side file are both free (an open log holds only its side files).
    const auto stem = LogTimes::format (startTime, "%Y%m%d.%H%M.") + plainPart (ask (Delegate::deviceName)) + "."
                    + plainPart (ask (Delegate::channelName));
    for (int n = 0; n < 10000; ++n)
    {
        const auto name = stem + (n == 0 ? juce::String() : "(" + juce::String (n) + ")") + ".txt";
        const auto file = vantor::SafeFiles::resolveChildFile (folder, name);
        if (file == juce::File())
            return {};
        if (! file.exists() && (file == baseFile || ! sideFile (file, "_data.txt").exists()))
            return file;
    }
    return {};
}

void ChannelLogger::open (juce::int64 time)
{
    if (isOpen())
        return;
    startTime = time;
    folder = juce::File (ask (Delegate::rootFolder));
    baseFile = juce::File();
    baseFile = firstFreeName();
    if (baseFile == juce::File())
    {
        startTime = 0;
        return;
    }
    dataStream = openFresh (getDataFile());
    if (dataStream == nullptr)
        startTime = 0;
}

void ChannelLogger::writeRow (const juce::String& row)
{
    if (dataStream != nullptr)
    {
        dataStream->writeText (LogText::withCrLf (row + "\n"), false, false, nullptr);
        const auto now = juce::Time::getMillisecondCounter();
        if (now - lastSync >= syncInterval)
        {
            dataStream->flush();
            lastSync = now;
        }
    }
    if (liveParser != nullptr)
        liveParser->addRow (row);
}

void ChannelLogger::writeNote (const juce::String& line)
{
    if (dataStream == nullptr)
        return;
    if (notesStream == nullptr)
        notesStream = openFresh (sideFile (baseFile, "_notes.txt"));
    if (notesStream != nullptr)
    {
        notesStream->writeText (LogText::withCrLf (line + "\n"), false, false, nullptr);
        notesStream->flush();
    }
}

ILogInterpreter* ChannelLogger::getLiveParser()
{
    if (dataStream == nullptr || liveParser != nullptr)
        return liveParser;
    juce::StringArray lines;
    lines.add (ask (Delegate::columnRow));
    lines.addLines (getDataFile().loadFileAsString());
    auto parser = LogInterpreter::openLive (lines);
    if (parser != nullptr)
    {
        parser->addAlarmDefinition ("Alarm 1:\t" + summary->getAlarmText (1));
        parser->addAlarmDefinition ("Alarm 2:\t" + summary->getAlarmText (2));
        liveParser = parser.release();
    }
    return liveParser;
}

bool ChannelLogger::assemble (const juce::File& target, const juce::String& header, juce::int64 now, Consumed& consumed,
                              juce::String& failure)
{
    auto withComma = [this] (const juce::String& text) { return decimalComma ? text.replaceCharacter ('.', ',') : text; };
    // The checked stream: a full disk cuts a write short without an error, and a final file
    // cut in the middle of a row must not replace the side files that hold every row.
    auto stream = streamFactory ? streamFactory (target) : std::make_unique<vantor::SafeFiles::CheckedFileOutputStream> (target, bufferSize);
    auto* file = dynamic_cast<vantor::SafeFiles::CheckedFileOutputStream*> (stream.get());
    if (file != nullptr && ! file->openedOk())
    {
        failure = file->getStatus().getErrorMessage();
        return false;
    }

    bool ok = stream->writeText (LogText::withCrLf (header), false, false, nullptr)
           && stream->writeText (LogText::withCrLf (withComma (summary->getSummary (now))), false, false, nullptr);

    // A side file that cannot be read stays on disk and its block is left out.
    const auto notesFile = sideFile (baseFile, "_notes.txt");
    juce::MemoryBlock notes;
    if (ok && notesFile.existsAsFile() && notesFile.loadFileAsData (notes))
    {
        ok = stream->writeText (LogText::withCrLf (ask (Delegate::notesHeading)), false, false, nullptr)
          && (notes.isEmpty() || stream->write (notes.getData(), notes.getSize()))
          && stream->writeText ("\r\n", false, false, nullptr);
        consumed.notes = true;
    }

    ok = ok && stream->writeText (LogText::withCrLf (ask (Delegate::columnRow)), false, false, nullptr);

    // The rows are copied a block at a time: a week of them is never held in memory.
    juce::FileInputStream rows (getDataFile());
    if (ok && rows.openedOk())
    {
        juce::HeapBlock<char> block (bufferSize);
        while (ok && ! rows.isExhausted())
        {
            const int read = rows.read (block, bufferSize);
            if (read <= 0)
                return false;
            if (decimalComma)
                std::replace (block.get(), block.get() + read, '.', ',');
            ok = stream->write (block, (size_t) read);
        }
        consumed.rows = true;
    }
    if (file == nullptr)
    {
        if (ok)
            stream->flush();
        return ok;
    }
    ok = file->close() && ok;
    failure = file->getStatus().getErrorMessage();
    return ok;
}

void ChannelLogger::reportUnassembled (const juce::String& failure) const
{
    // One text for every log of the folder: a full disk ends all of them at once, and the
    // localiser shows a repeated text once.
    juce::String text ("An SPL log could not be written");
    if (failure.isNotEmpty())
        text << " (" << failure << ")";
    text << ". Its rows and notes are kept in the files ending in \"_data.txt\" and \"_notes.txt\" in "
         << folder.getFullPathName() << ".";
    Localiser::getInstance()->showAlertAsync (text, {}, false);
}

void ChannelLogger::close (juce::int64 now)
{
    if (dataStream == nullptr)
        return;
    const auto header = ask (Delegate::headerBlock);
    dataStream->flush();
    dataStream.reset();
    notesStream.reset();

    const auto finalFile = firstFreeName();
    const auto temporary = folder.getNonexistentChildFile ("." + baseFile.getFileNameWithoutExtension(), ".tmp", false);
    Consumed consumed;
    juce::String failure;
    bool written = finalFile != juce::File() && assemble (temporary, header, now, consumed, failure);
    written = written && temporary.moveFileTo (finalFile);
    if (written)
    {
        if (consumed.rows)
            getDataFile().deleteFile();
        if (consumed.notes)
            sideFile (baseFile, "_notes.txt").deleteFile();
    }
    else
    {
        temporary.deleteFile();   // the side files stay: nothing of the log is lost
        reportUnassembled (failure);
    }

    startTime = 0;
    if (liveParser != nullptr)
    {
        liveParser->setFileName (written ? finalFile.getFullPathName() : getDataFile().getFullPathName());
        liveParser->setLive (false);
        liveParser = nullptr;
    }
}
