// The impulse view's files: the impulse as a broadcast-wave WAV file, its metadata and the
// decay-marker files.

#include "ui/main/CImpulseComponent.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "traces/CTraceImpulse.h"
#include "ui/controlbar/panels/CInfoCtrl.h"
#include "ui/main/ImpulseWavFile.h"

namespace
{
/** The wait cursor for the scope of a file operation. */
struct WaitCursor
{
    // Showing in the constructor and hiding in the destructor ties the cursor to the scope, so an
    // early return or a failed read or write still brings the normal cursor back.
    WaitCursor() { juce::MouseCursor::showWaitCursor(); }
    ~WaitCursor() { juce::MouseCursor::hideWaitCursor(); }
};

void alert (const char* key)
{
    Localiser::getInstance()->showAlertAsync (key);
}

/** At most 255 characters that fit the "bext" description's 256 bytes with its terminator. */
juce::String fitDescription (juce::String text)
{
    // The first cut bounds the loop below, which shortens by whole characters and so never splits
    // a UTF-8 sequence. For 300 letters "ü" of two bytes, 255 remain with 510 bytes, and the loop
    // stops at 127 letters with 254 bytes.
    text = text.substring (0, 255);
    while (text.getNumBytesAsUTF8() > 255)
        text = text.dropLastCharacters (1);
    return text;
}
}

void CImpulseComponent::setFileDialog (FileDialog dialog)
{
    fileDialog = std::move (dialog);
}

juce::File CImpulseComponent::askForFile (const FileRequest& request)
{
    // Stays the empty File when the user cancels; the callers test for that and give up without an
    // alert.
    juce::File chosen;
    // A dialog set with setFileDialog replaces the built-in one. The built-in chooser is JUCE's
    // own, not the system's (last argument false), and it asks before an existing file is
    // overwritten.
    if (fileDialog != nullptr)
    {
        chosen = fileDialog (request);
    }
    else
    {
        juce::FileChooser chooser (request.title, request.initialFile, request.patterns, false);
        if (request.save ? chooser.browseForFileToSave (true) : chooser.browseForFileToOpen())
            chosen = chooser.getResult();
    }
    // Both dialogs end here, so either one moves the remembered folder; a cancelled one leaves it
    // alone.
    if (chosen != juce::File())
        setLastPath (chosen.getParentDirectory());
    return chosen;
}

void CImpulseComponent::setLastPath (const juce::File& folder)
{
    {
        // The lock covers the member alone and is released before the configuration store is
        // called.
        const juce::ScopedLock sl (viewLock);
        lastPath = folder;
    }
    ConfigStore::getInstance()->setValue ({ ConfigKeys::IRAnalysis::section }, ConfigKeys::IRAnalysis::lastPath, folder.getFullPathName());
}

void CImpulseComponent::setSource (const Source& newSource)
{
    const juce::ScopedLock sl (viewLock);
    source = newSource;
}

juce::String CImpulseComponent::getImpulseName() const
{
    const juce::ScopedLock sl (viewLock);
    return impulseName;
}

int CImpulseComponent::getBitDepth() const
{
    const juce::ScopedLock sl (viewLock);
    return bitDepth;
}

//============================================================================== impulse files
bool CImpulseComponent::saveImpulse (const juce::String& path)
{
    if (! analysis.hasImpulse())
        return false;
    // Remembered because only a save through the dialog reports failure with an alert; with a
    // given path the caller learns it from the return value.
    const bool asked = path.isEmpty();
    juce::File file;
    if (asked)
    {
        // Patterns in both cases: the dialog matches them with the case on this system.
        file = askForFile ({ "Save Impulse", getLastPath().getChildFile (getImpulseName()), "*.wav;*.WAV", true });
        if (file == juce::File())
            return false;
    }
    else
    {
        file = juce::File (path);
    }
    // The extension test ignores case, so "hall.WAV" is kept. Another extension is replaced, not
    // extended: "hall.aif" becomes "hall.wav".
    if (! file.hasFileExtension ("wav"))
        file = file.withFileExtension ("wav");

    // The same length sizes the buffer and limits the copy. With a length of zero neither the copy
    // nor the write is tried, and the save counts as failed.
    const int length = analysis.getImpulseLength();
    std::vector<double> samples ((size_t) juce::jmax (0, length));
    bool saved = length > 0 && analysis.copyImpulse (samples.data(), length);
    if (saved)
    {
        WaitCursor wait;
        // The stored metadata is written as it stands, so a loaded file keeps its own. A caller
        // that wants fresh values has to call buildMetadata first.
        saved = ImpulseWavFile::write (file, samples.data(), length, getSampleRate(), getBitDepth(), getMetadata (false));
    }
    if (! saved && asked)
        alert ("FailedSaveFile");
    return saved;
}

bool CImpulseComponent::saveAutomatically (bool recording)
{
    // Has to come before saveImpulse, which writes the stored metadata without rebuilding it. The
    // path passed on is not empty, so no dialog and no alert appear.
    buildMetadata();
    const auto file = getLastPath().getChildFile (recording ? "ImpulseRecord.wav" : "impulse.wav");
    return saveImpulse (file.getFullPathName());
}

bool CImpulseComponent::loadImpulse (const juce::String& path)
{
    juce::File file (path);
    if (path.isEmpty())
    {
        file = askForFile ({ "Load Impulse", getLastPath(), "*.wav;*.aiff;*.aif;*.WAV;*.AIFF;*.AIF", false });
        if (file == juce::File())
            return false;
    }

    bool loaded = false;
    {
        WaitCursor wait;
        ImpulseWavFile::Contents contents;
        if (ImpulseWavFile::read (file, contents))
        {
            {
                // The file's metadata replaces the stored set, and the source is reset so that a
                // description built later does not name the devices of an earlier measurement.
                const juce::ScopedLock sl (viewLock);
                metadata = contents.metadata;
                source = {};
            }
            if (panel != nullptr)
                panel->selectBroadband();
            // The band selection and the four switches are set before the samples are handed over,
            // so they are in place when analysis.loadImpulse runs.
            analysis.selectBand (0.0f, -1);
            analysis.setComputeSti (true);
            analysis.setComputeBands (true);
            analysis.setComputeAlcons (true);
            analysis.setComputeBassRatio (true);
            loaded = analysis.loadImpulse ((float) contents.sampleRate, contents.samples.data(), (int) contents.samples.size(),
                                           contents.bitDepth);
        }
    }
    // Called after a failure too, with loaded false. The wait cursor's scope has ended by now, so
    // the alert appears with the normal cursor.
    impulseArrived (loaded, file.getFileName());
    if (! loaded)
        alert ("FailedLoadFile");
    return loaded;
}

//============================================================================== metadata
juce::String CImpulseComponent::buildDescription()
{
    if (! analysis.hasImpulse())
        return {};
    // Held while the fields are put together, so that setSource on another thread cannot change
    // the source halfway through.
    const juce::ScopedLock sl (viewLock);
    // juce::String's numbers are written with a dot whatever the C locale says.
    juce::StringArray fields;
    if (source.recording)
    {
        fields.add ("Mea Device: " + source.measurementDevice);
        fields.add ("Mea Ch: " + source.measurementChannel);
    }
    else
    {
        fields.add ("FFT: " + juce::String (analysis.getCaptureLength()));
        fields.add ("Delay: " + juce::String (source.delayMs, 2));
        // A single average is written as "Avgs: 0"; from two upwards the number stands as it is.
        fields.add ("Avgs: " + juce::String (source.averages == 1 ? 0 : source.averages));
        // The overlap is a fraction, written as a whole percentage with the rest cut off: 0.75
        // gives "75%".
        fields.add ("Overlap: " + juce::String ((int) (source.overlap * 100.0f)) + "%");
        fields.add ("Meas: " + source.measurement);
        fields.add ("Mea Device: " + source.measurementDevice);
        fields.add ("Mea Ch: " + source.measurementChannel);
        fields.add ("Ref Device: " + source.referenceDevice);
        fields.add ("Ref Ch: " + source.referenceChannel);
    }
    fields.add ("Sample Rate: " + juce::String ((int) sampleRate));
    fields.add ("Bit Depth: " + juce::String (bitDepth));
    // The comma is the separator getMetadataLines splits at. A long list is cut at its end, so the
    // last field may be incomplete.
    return fitDescription (fields.joinIntoString (","));
}

bool CImpulseComponent::buildMetadata()
{
    // The old set is dropped first and the new one is built outside this lock; a reader in between
    // gets an empty set. Without an impulse the description is empty, but the originator, date and
    // time are still filled in.
    clearMetadata();
    const auto description = buildDescription();
    const auto pairs = juce::WavAudioFormat::createBWAVMetadata (description, originator, {}, juce::Time::getCurrentTime(), 0, {});
    const juce::ScopedLock sl (viewLock);
    metadata = pairs;
    return metadata.size() > 0;
}

juce::StringPairArray CImpulseComponent::getMetadata (bool rebuild)
{
    if (rebuild)
        buildMetadata();
    const juce::ScopedLock sl (viewLock);
    return metadata;
}

void CImpulseComponent::clearMetadata()
{
    const juce::ScopedLock sl (viewLock);
    metadata.clear();
}

juce::StringArray CImpulseComponent::getMetadataLines()
{
    const auto values = getMetadata (false);
    // A missing key reads as an empty string, so these three lines are present even without
    // metadata.
    juce::StringArray lines { "Version: " + values[juce::WavAudioFormat::bwavOriginator],
                              "Date: " + values[juce::WavAudioFormat::bwavOriginationDate],
                              "Time: " + values[juce::WavAudioFormat::bwavOriginationTime] };
    juce::StringArray fields;
    // Commas inside double quotes do not split, and the quotes are removed below. "FFT:
    // 16384,Delay: 3.20" gives two lines.
    fields.addTokens (values[juce::WavAudioFormat::bwavDescription], ",", "\"");
    for (const auto& field : fields)
        if (field.isNotEmpty())
            lines.add (field.unquoted());
    return lines;
}

void CImpulseComponent::showMetadata()
{
    const auto text = getMetadataLines().joinIntoString ("\n");
    if (text.isEmpty())
        return;
    juce::DialogWindow::LaunchOptions options;
    // The dialog owns the panel and deletes it. launchAsync returns at once, so nothing here may
    // be needed after the call.
    options.content.setOwned (new CInfoCtrl (text));
    options.dialogTitle = "Impulse Metadata";
    options.dialogBackgroundColour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;
    options.launchAsync();
}

//============================================================================== decay markers
bool CImpulseComponent::saveDecayMarkers (const juce::String& path)
{
    if (! analysis.isBroadbandValid())
        return false;
    juce::File file (path);
    if (path.isEmpty())
    {
        // The suggested name ends at the first dot: "hall.take2.wav" is offered as "hall.csv".
        const auto name = getImpulseName().upToFirstOccurrenceOf (".", false, false) + ".csv";
        file = askForFile ({ "Save Decay Markers", getLastPath().getChildFile (name), "*.csv;*.CSV", true });
        if (file == juce::File())
            return false;
    }
    if (! file.hasFileExtension ("csv"))
        file = file.withFileExtension ("csv");
    const bool saved = juce::File::isAbsolutePath (file.getFullPathName()) && analysis.writeDecayMarkers (file);
    // Unlike saveImpulse, this alerts for a given path as well as for a chosen one.
    if (! saved)
        alert ("FailedSaveFile");
    return saved;
}

bool CImpulseComponent::loadDecayMarkers (const juce::String& path)
{
    if (! analysis.isBroadbandValid())
        return false;
    juce::File file (path);
    if (path.isEmpty())
    {
        file = askForFile ({ "Load Decay Markers", getLastPath(), "*.csv;*.CSV", false });
        if (file == juce::File())
            return false;
    }
    // A missing file or a folder fails here before the reader is called. The shown markers are
    // refreshed only after a successful read.
    const bool loaded = file.existsAsFile() && analysis.readDecayMarkers (file);
    if (loaded)
        refreshMarkers();
    else
        alert ("FailedLoadFile");
    return loaded;
}
