#pragma once

#include "spl/ILogInterpreter.h"
#include "spl/StandardHeader.h"

#include <functional>
#include <memory>

/** The log of one logged channel: while open, its rows go to a data side file and its notes to
    a notes side file next to where the log will be ("<base>_data.txt", "<base>_notes.txt"),
    each handed to the file system as it is written; when it closes, the final file (header,
    summary, notes, column row, rows) is assembled in a temporary file in the log folder and
    renamed to the first free name, and only then are the side files deleted. A failed write
    (a short one on a full disk too) leaves the side files and no half file, and the user is
    told where the rows are.

    Names come from the delegate: device and channel names become plain file names (a "/" or
    other separator becomes "_") and the file must lie in the log folder. Lines end in "\r\n".

    Not thread-safe: its device logger calls it under the channel-logger lock. */
class ChannelLogger
{
public:
    /** What the channel logger asks its owner. */
    class Delegate
    {
    public:
        enum Code
        {
            rootFolder = 1,
            deviceName = 2,
            channelName = 3,
            columnRow = 4,
            notesHeading = 5,
            headerBlock = 6,
            leqMinutes = 7,
            operatorName = 8,
            company = 9,
            venue = 10
        };

        virtual ~Delegate() = default;
        /** Sets result for the code; leaves it unset for a code it does not know. */
        virtual void getValue (ChannelLogger* logger, int code, juce::var& result) = 0;
    };

    /** Makes the stream the final file is written through (tests inject failing ones). */
    using StreamFactory = std::function<std::unique_ptr<juce::OutputStream> (const juce::File&)>;

    ChannelLogger (Delegate& delegate, std::unique_ptr<StandardHeader> summary);
    ~ChannelLogger();

    /** Starts a log at that time (ms since 1970): names it, opens the data side file. */
    void open (juce::int64 startTime);
    bool isOpen() const noexcept { return dataStream != nullptr; }
    juce::int64 getStartTime() const noexcept { return startTime; }

    /** Writes one row (its cells, no line end) and hands it to the live parser. */
    void writeRow (const juce::String& row);
    /** Writes one note line; nothing while the log is not open. */
    void writeNote (const juce::String& line);
    /** Assembles the final file; nothing when the log is not open. now: ms since 1970. */
    void close (juce::int64 now);

    StandardHeader& getSummary() noexcept { return *summary; }
    void setDecimalComma (bool on) noexcept { decimalComma = on; }
    void setStreamFactory (StreamFactory factory) { streamFactory = std::move (factory); }

    /** The live parser of the open log, made on first request; null when closed. */
    ILogInterpreter* getLiveParser();
    void forgetLiveParser() noexcept { liveParser = nullptr; }

    /** The final file's path as named at open (the data side file's name without "_data"). */
    juce::File getBaseFile() const { return baseFile; }
    juce::File getDataFile() const;

private:
    juce::String ask (int code) const;
    juce::File firstFreeName() const;
    /** Which side files went into the final file (and may go once it carries its name). */
    struct Consumed
    {
        bool notes = false, rows = false;
    };
    /** Writes the final file into target; false, with the system's reason when it gave one,
        unless every byte of it is on disk. */
    bool assemble (const juce::File& target, const juce::String& header, juce::int64 now, Consumed& consumed,
                   juce::String& failure);
    /** Tells the user that a log stayed in its side files, and where they are. */
    void reportUnassembled (const juce::String& failure) const;
    static juce::File sideFile (const juce::File& base, const char* suffix);

    Delegate& delegate;
    std::unique_ptr<StandardHeader> summary;
    std::unique_ptr<juce::FileOutputStream> dataStream, notesStream;
    juce::int64 startTime = 0;
    juce::File folder, baseFile;
    ILogInterpreter* liveParser = nullptr;   // owned by whoever asked for it
    bool decimalComma = false;
    StreamFactory streamFactory;
    juce::uint32 lastSync = 0;   // millisecond counter of the data file's last sync to disk
};
