/*
 * Holds the element names and some default values that code passes to ConfigStore as path and key,
 * so that the spelling of a setting is fixed in one place. A section name starts the path, a list
 * entry name built with listEntry may follow, and a key names the value element below it. The
 * constants carry no logic: missing values, conversion and trimming are handled by the store's
 * getters, to which a caller hands the matching default. Changing a text means that values saved
 * under the old one are no longer found and the default is used instead.
 */
#pragma once

#include <juce_core/juce_core.h>

/** The vocabulary of the working configuration: the sections directly under the
    configuration element and their keys. Every reader and writer uses these names, so a
    section written by one subsystem is found by the others.

    Value forms: flags are "1"/"0", integers decimal text, decimals two decimals when
    written with ConfigStore::setFloat. Lists hold one element per entry named by the entry
    word and a running number from 1 ("Source1", "Source2", ...); the writers of list
    sections remove the whole section and write it anew. */
namespace ConfigKeys
{
using Name = const char* const;

/** "Source" and 2 give "Source2". */
inline juce::String listEntry (const juce::String& entryWord, int number)
{
    /* The number is appended as it is, without padding or a range check: 12 gives "Source12".
       Numbering from 1 is up to the caller. */
    return entryWord + juce::String (number);
}

namespace Info
{
    /* ConfigStore spells this section and its keys as literals of its own when it creates, checks
       and saves a configuration, so a change here must be made there too. A file without Info and
       ConfigVersion counts as invalid and is not loaded as the working configuration. */
    inline Name section = "Info";
    inline Name configVersion = "ConfigVersion";
    inline Name desc = "Desc";
    inline Name created = "Created";
    /* ConfigStore::save rewrites this value each time it runs with a working document loaded. */
    inline Name modified = "Modified";
}

namespace Global
{
    /* A section must not share its name with a key or be called "A". The store searches below the
       direct children when a section is missing, so it could take a key of the same name for the
       section, and a path starting with "A" leads to the pointer document. */
    inline Name section = "Global";
    inline Name sampleRate = "SampleRate";
    inline Name bitDepth = "BitDepth";
    inline Name wavelength = "Wavelength";
    inline Name noteId = "NoteID";
    inline Name distance = "Distance";
    inline Name freeCursor = "FreeCursor";
    inline Name freeLocked = "FreeLocked";
    inline Name clock24Hour = "Clock24Hour";
    inline Name targetCurves = "TargetCurves";
    inline Name promptOnWindowClose = "PromptOnWindowClose";
    inline Name deleteTabsOnWindowClose = "DeleteTabsOnWindowClose";
    inline Name configuratorLocation = "ConfiguratorLocation";

    /* Defaults are typed numbers, not text. ConfigStore::getInt turns the default into text and
       parses it back, so 48000 travels as "48000" and comes out as 48000. */
    inline constexpr int defaultSampleRate = 48000;
    inline constexpr int defaultBitDepth = 24;
}

namespace DelaySettings
{
    /* Tag names are compared exactly, letter case included: "FFTSize" here and "FFT" in other
       sections are unrelated keys. */
    inline Name section = "DelaySettings";
    inline Name speedOfSoundTemperature = "SpeedOfSoundTemperature";
    inline Name speedOfSoundMetric = "SpeedOfSoundMetric";
    inline Name fftSize = "FFTSize";
    inline Name numAverages = "NumAverages";
    inline Name delayTrackSensitivity = "DelayTrackSensitivity";
    inline Name delayTrackTether = "DelayTrackTether";
    inline Name spinnerInc = "SpinnerInc";
    inline Name etc = "ETC";

    inline constexpr int defaultDelayTrackSensitivity = 10;
}

namespace SettingsResp
{
    /* Several key texts, such as "FFT", "Avg" and "Weighting", occur in other sections as well.
       They do not clash, because the store's getters read a key just among the direct children of
       the element the path leads to. */
    inline Name section = "SettingsResp";
    inline Name cohBlank = "CohBlank";
    inline Name magThreshold = "MagThreshold";
    inline Name magAvgPolar = "MagAvgPolar";
    inline Name lirFft = "LIRFFT";
    inline Name lirAvg = "LIRAvg";
    inline Name fft = "FFT";
    inline Name avg = "Avg";
    inline Name smoothMag = "SmoothMag";
    inline Name smoothPhase = "SmoothPhase";
    inline Name window = "Window";
    inline Name weighting = "Weighting";
    inline Name respPlotProperties = "RespPlotProperties";
    inline Name freqScale = "FreqScale";
    /* The texts of this key and the next two begin with a small "d", unlike their neighbours; the
       lookup depends on that spelling. */
    inline Name dbScrollY = "dBScrollY";
    inline Name dbScaleY = "dBScaleY";
    inline Name dbInterval = "dBInterval";
    inline Name magMin = "MagMin";
    inline Name magMax = "MagMax";
    inline Name unwrappedPhaseMin = "UnwrappedPhaseMin";
    inline Name unwrappedPhaseMax = "UnwrappedPhaseMax";
    inline Name multiDevice = "MultiDevice";

    inline constexpr bool defaultMagAvgPolar = true;
    inline constexpr int defaultLirFft = 8192;
    inline constexpr int defaultLirAvg = 4;
    inline constexpr int defaultAvg = 6;
    inline constexpr int defaultSmoothing = 1;
    inline constexpr int defaultDbStep = 3;
    /* Decimals written with setFloat keep two places, so -18.0 is stored as "-18.00" and 0.004
       would come back as 0. */
    inline constexpr double defaultMagMin = -18.0;
    inline constexpr double defaultMagMax = 18.0;
    /* Not the default of a key: a plain bound for code to use, with the defaults of -18 and 18
       well inside it. */
    inline constexpr double magLimit = 200.0;
}

namespace SettingsSpec
{
    /* Texts shared with SettingsResp are declared again here, so one section's spelling can change
       without touching the other's. Their defaults differ too: defaultAvg is 1 here and 6 there. */
    inline Name section = "SettingsSpec";
    inline Name window = "Window";
    inline Name fft = "FFT";
    inline Name avg = "Avg";
    inline Name scale = "Scale";
    inline Name weighting = "Weighting";
    inline Name peakHoldEnable = "PeakHoldEnable";
    inline Name peakHoldType = "PeakHoldType";
    inline Name peakUseAvg = "PeakUseAvg";
    inline Name peakHoldMs = "PeakHoldMS";
    inline Name specPlotProperties = "SpecPlotProperties";
    inline Name spectroMin = "SpectroMin";
    inline Name spectroMax = "SpectroMax";
    inline Name rtaMin = "RTAMin";
    inline Name rtaMax = "RTAMax";
    inline Name spectroSliceHeight = "SpectroSliceHeight";
    inline Name spectroHistory = "SpectroHistory";
    inline Name freqScale = "FreqScale";
    inline Name dbScrollY = "dBScrollY";
    inline Name dbScaleY = "dBScaleY";
    inline Name dbInterval = "dBInterval";

    inline constexpr int defaultWindow = 6;
    inline constexpr int defaultAvg = 1;
    inline constexpr int defaultScale = 6;
    /* ConfigStore::getBool passes a flag's default on as "1" or "0" and takes a number other than
       0 as true, so flags have to be stored as digits, not as words. */
    inline constexpr bool defaultPeakHoldEnable = false;
    inline constexpr int defaultPeakHoldType = 2;
    inline constexpr bool defaultPeakUseAvg = true;
    inline constexpr int defaultPeakHoldMs = 0;
}

namespace IRAnalysis
{
    /* "HPF" and "HPFFreq", or "FFT" and "SpectroFFT", are separate keys: a lookup does not match
       on part of a name. */
    inline Name section = "IRAnalysis";
    inline Name fft = "FFT";
    inline Name avg = "Avg";
    inline Name overlap = "Overlap";
    inline Name alCons = "AlCons";
    inline Name smoothing = "Smoothing";
    inline Name magThreshold = "MagThreshold";
    inline Name filter = "Filter";
    inline Name band = "Band";
    inline Name spectroFft = "SpectroFFT";
    inline Name spectroOverlap = "SpectroOverlap";
    inline Name spectroWindow = "SpectroWindow";
    inline Name properties = "Properties";
    inline Name spectroMin = "SpectroMin";
    inline Name spectroMax = "SpectroMax";
    inline Name freqMin = "FreqMin";
    inline Name freqMax = "FreqMax";
    inline Name hpf = "HPF";
    inline Name hpfFreq = "HPFFreq";
    inline Name timeIntegration = "TimeIntegration";
    inline Name t60Markers = "T60Markers";
    inline Name irMasterType = "IRMasterType";
    inline Name lastPath = "LastPath";
}

namespace Sources
{
    /* The section is the plural and the entries are numbered, so "Sources" holds "Source1",
       "Source2" and so on. Rewriting the whole section matters when a list gets shorter: going
       from three entries to two would otherwise leave an old "Source3" behind. */
    inline Name section = "Sources";
    inline Name entry = "Source";
    inline Name device = "Device";
    inline Name name = "Name";
    inline Name desc = "Desc";
    inline Name sampleRate = "SampleRate";
    inline Name bitDepth = "BitDepth";
    /* "Ignore" here and "Ignored" further down are two different keys; one cannot stand in for the
       other. */
    inline Name ignore = "Ignore";
    inline Name gainReporter = "GainReporter";
    inline Name calibratedDevice = "calibratedDevice";
    inline Name factoryCalibrationOffset = "factoryCalibrationOffset";
    inline Name channels = "Channels";
    /* The entry word and the key below share the text "Channel". They stay apart because an entry
       carries its number: "Channel1" is an entry, "Channel" a value. */
    inline Name channelEntry = "Channel";
    inline Name channel = "Channel";
    inline Name index = "Index";
    inline Name offset = "Offset";
    inline Name calFile = "CalFile";
    inline Name micName = "MicName";
    inline Name sensitivity = "Sensitivity";
    inline Name calculatedSensitivity = "CalculatedSensitivity";
    inline Name ignored = "Ignored";
    inline Name calibrationTime = "calibrationTime";
    inline Name invertPolarity = "invertPolarity";
}

namespace Dests
{
    /* Built like Sources, with "Dest1", "Dest2" and numbered channels, but with its own set of
       keys: the calibration names exist just there, and "ChannelActive" just here. */
    inline Name section = "Dests";
    inline Name entry = "Dest";
    inline Name device = "Device";
    inline Name name = "Name";
    inline Name desc = "Desc";
    inline Name sampleRate = "SampleRate";
    inline Name bitDepth = "BitDepth";
    inline Name ignore = "Ignore";
    inline Name channels = "Channels";
    inline Name channelEntry = "Channel";
    inline Name channel = "Channel";
    inline Name index = "Index";
    inline Name channelActive = "ChannelActive";
}

namespace Groups
{
    /* Lists nest here: "Groups" holds "Group1", and numbered entries such as "Measurement1" are
       made from the second entry word. Both levels use the text "Name", which is unambiguous
       because each value is read from its own parent element. */
    inline Name section = "Groups";
    inline Name entry = "Group";
    inline Name name = "Name";
    inline Name groupUuid = "GroupUuid";
    inline Name hostWindow = "HostWindow";
    inline Name measurements = "Measurements";
    inline Name measurementEntry = "Measurement";
    inline Name measurementName = "Name";
    inline Name desc = "Desc";
    inline Name type = "Type";
    inline Name fft = "FFT";
    inline Name sourceMea = "SourceMea";
    inline Name sourceRef = "SourceRef";
    inline Name chMea = "ChMea";
    inline Name chRef = "ChRef";
    inline Name traceColor = "TraceColor";
    inline Name delay = "Delay";
    inline Name contributors = "Contributors";
    inline Name magAvgPolar = "MagAvgPolar";
    inline Name avg = "Avg";
    inline Name smoothMag = "SmoothMag";
    inline Name smoothPhase = "SmoothPhase";
    inline Name trackGroup = "TrackGroup";
    inline Name inverted = "Inverted";
    inline Name weighting = "Weighting";
    inline Name cohWeighted = "CohWeighted";
    inline Name avgAsPower = "AvgAsPower";
    inline Name preferredPlot = "PreferredPlot";
}

namespace SignalGenerator
{
    inline Name section = "SignalGenerator";
    inline Name device = "Device";
    /* The digits in "Ch1", "Level1" or "Freq1" are part of fixed key texts; these are not list
       entries built with listEntry. */
    inline Name ch1 = "Ch1";
    inline Name ch2 = "Ch2";
    inline Name type = "Type";
    inline Name sweep = "Sweep";
    inline Name cycles = "Cycles";
    inline Name level = "Level";
    inline Name level1 = "Level1";
    inline Name level2 = "Level2";
    inline Name freq1 = "Freq1";
    inline Name freq2 = "Freq2";
    inline Name startFreq = "StartFreq";
    inline Name stopFreq = "StopFreq";
    inline Name file = "File";
    inline Name normalize = "Normalize";
    inline Name random = "Random";
    inline Name speechWeighted = "SpeechWeighted";
    inline Name dropIrWindow = "DropIRWindow";
    inline Name banded = "Banded";
    inline Name sweepIsTriggered = "SweepIsTriggered";
}

namespace TraceColors
{
    inline Name section = "TraceColors";
    inline Name entry = "Color";
}

namespace Capture
{
    inline Name section = "Capture";
    inline Name lastPath = "LastPath";
}

namespace API
{
    inline Name section = "API";
    inline Name port = "Port";
    inline Name enabled = "Enabled";
    inline Name apiPassword = "ApiPassword";

    /* Port numbers end at 65535. ConfigStore::getInt does not check that range, so a reader of
       this setting has to. */
    inline constexpr int defaultPort = 26000;
    inline constexpr bool defaultEnabled = false;
}

namespace Zooms
{
    inline Name section = "Zooms";
    inline Name entry = "Zoom";
    inline Name type = "Type";
    inline Name start = "Start";
    inline Name stop = "Stop";
}

namespace Views
{
    /* "Views" and its entries "View1", "View2" differ as whole names, so a search for the section
       cannot stop at an entry. */
    inline Name section = "Views";
    inline Name entry = "View";
    inline Name name = "Name";
    inline Name index = "Index";
    inline Name plots = "Plots";
    inline Name mode = "Mode";
}

namespace Updater
{
    /* Both values are read as text. ConfigStore::getValue trims white space at the ends, but keeps
       any inside the value. */
    inline Name section = "Updater";
    /** Host of the update server, optionally with ":port"; the scheme is http. */
    inline Name serverAddress = "ServerAddress";
    /** The publisher's RSA public key, "exponent,modulus" in hexadecimal. */
    inline Name publicKey = "PublicKey";
}
}
