/*
 * Keeps the global analysis settings and hands out ids, on top of the sources, destinations and
 * tabs that it owns. The one instance sits in a process-wide holder; init then fills it from the
 * configuration store, with the settings ahead of the source and destination records. Each stored
 * value passes a small reader or a range check on its way in, so that a bad text or number ends as
 * a default, a clamped value or no object. One re-entrant lock covers the settings and the lists,
 * so methods here call each other while holding it. The two source-listener callbacks at the end
 * work without that lock and pass channel changes on to the device manager.
 */
#include "data/CDataMgr.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/SingletonHolder.h"
#include "audio/CDAMgr.h"
#include "audio/CVantorIOMgr.h"
#include "data/SettingCopies.h"
#include "dsp/FftSizeLabels.h"
#include "traces/CurveDialogLinks.h"

namespace
{
// The holder is a function-local static, so it is built on the first call, whichever thread makes
// it, and cannot be used before its construction.
SingletonHolder<CDataMgr>& holder()
{
    static SingletonHolder<CDataMgr> instance;
    return instance;
}

// The flags are single bits and are matched whole: a combination such as 3 (1 + 2) gets the plain
// "Trace".
juce::String traceKindWord (int traceKindFlag)
{
    switch (traceKindFlag)
    {
        case 1:  return "SpectrumTrace";
        case 2:  return "ResponseTrace";
        case 4:  return "LiveAvgSpectrumTrace";
        case 8:  return "LiveAvgResponseTrace";
        case 16: return "ImpulseTrace";
        default: return "Trace";
    }
}

// An unknown kind gives an empty word, so the id made from it ends at the colon, as in "7:".
juce::String measurementKindWord (int measurementKind)
{
    switch (measurementKind)
    {
        case CMeasurement::spectrum:                return "Spectrum";
        case CMeasurement::transferFunction:        return "Response";
        case CMeasurement::spectrumAverage:         return "SpectrumAvg";
        case CMeasurement::transferFunctionAverage: return "ResponseAvg";
        case CMeasurement::impulse:                 return "Impulse";
        default:                                    return {};
    }
}

/** An FFT size stored as its label or plain number; the fallback when the text is no size
    (or is the multi-time-window mode where that is not allowed). */
int readFFTSize (const ConfigStore::Path& section, const char* key, const juce::String& defaultText,
                 int fallback, bool allowMultiTimeWindow)
{
    juce::String text;
    ConfigStore::getInstance()->getValue (section, key, text, defaultText);
    int size = 0;
    // Size 1 stands for the multi-time window, not a length, so it needs the caller's permission.
    // A stored text that reads as 1 gives 1 for the transfer function, but 16384 for the spectrum,
    // whose caller does not allow it.
    if (! fftSizeFromString (text, size) || (size == 1 && ! allowMultiTimeWindow))
        return fallback;
    return size;
}

/** The averaging of a stored menu id: menu ids 2 to 18 are the factory's entries 0 to 16,
    anything else is no averaging. */
std::unique_ptr<IAverage> readAveraging (const ConfigStore::Path& section, const char* key, int defaultMenuId)
{
    int menuId = defaultMenuId;
    ConfigStore::getInstance()->getInt (section, key, menuId, defaultMenuId);
    // Id 2 gives entry 0 and id 18 gives entry 16; 1, 0 or 19 give null, which the rest of the
    // class treats as no averaging.
    return menuId >= 2 && menuId <= 18 ? createAverage (menuId - 2) : nullptr;
}

// Magnitude and phase share one default id. Unlike the averaging id, this one is passed on without
// a range check, so createSmoothing decides what an unknown id yields.
std::unique_ptr<ISmoothing> readSmoothing (const ConfigStore::Path& section, const char* key)
{
    int menuId = ConfigKeys::SettingsResp::defaultSmoothing;
    ConfigStore::getInstance()->getInt (section, key, menuId, ConfigKeys::SettingsResp::defaultSmoothing);
    return createSmoothing (menuId);
}
}

//==============================================================================
CDataMgr* CDataMgr::getInstance()
{
    // The callback is installed whenever a manager is made and captures nothing, so it may outlive
    // that manager. It asks for the existing instance only, because a curve deleted after shutdown
    // must not bring a new manager into being.
    return holder().getOrCreate ([]
    {
        // A weighting curve deleted in the curve dialogs applies nowhere afterwards.
        CurveDialogLinks::setWeightingCurvesRemoved ([]
        {
            if (auto* manager = CDataMgr::getInstanceIfExists())
                manager->reloadWeightingCurves();
        });
        return std::unique_ptr<CDataMgr> (new CDataMgr());
    });
}

CDataMgr* CDataMgr::getInstanceIfExists()
{
    return holder().getIfExists();
}

void CDataMgr::deleteInstance()
{
    holder().reset();
}

// Only the interface look-up is set here. Settings and lists keep their initial state until init
// runs.
CDataMgr::CDataMgr()
    : interfaceFinder ([] (const juce::String& audioDeviceName) -> IIODevice*
      {
          auto* manager = CVantorIOMgr::getInstance();
          // With repeated interface names a match by name could be the wrong unit, so the answer
          // is then null for every device.
          return manager->hasUniqueDeviceNames() ? manager->findDevice (audioDeviceName) : nullptr;
      })
{
}

// Takes things down in order: running inputs first, then the setting objects, the tabs, and last
// the records.
CDataMgr::~CDataMgr()
{
    const juce::ScopedLock sl (lock);

    // No device may keep calling into a measurement's inputs once the tabs are gone.
    for (const auto& group : groups)
    {
        const auto& members = group->getMeasurementList();
        // The loop ends at the first null member. A live measurement without a math module is
        // passed over.
        for (int i = 0; auto* measurement = members.getMeasurement (i); ++i)
            if (auto* live = dynamic_cast<CMeasurementLive*> (measurement); live != nullptr && live->getMathModule() != nullptr)
                dismantle (*live);
    }

    spectrumAveraging.reset();
    responseAveraging.reset();
    magnitudeSmoothing.reset();
    phaseSmoothing.reset();
    spectrumBanding.reset();
    spectrumWeighting.reset();
    responseWeighting.reset();

    while (! groups.empty())   // the last tab first
        groups.pop_back();

    destinations.clear();
    sources.clear();
}

void CDataMgr::init()
{
    // Held across all three loads, so another thread sees either none or all of them. The settings
    // go first because they bring the global sample rate and bit depth.
    const juce::ScopedLock sl (lock);
    loadAnalysisSettings();
    loadSources();
    loadDestinations();
}

void CDataMgr::setInterfaceFinder (InterfaceFinder finder)
{
    const juce::ScopedLock sl (lock);
    interfaceFinder = std::move (finder);
}

IIODevice* CDataMgr::findInterface (const juce::String& audioDeviceName) const
{
    InterfaceFinder finder;
    {
        // The finder is copied under the lock and called after this scope releases it, so the
        // look-up adds no hold of the manager's lock. The copy also stays valid if
        // setInterfaceFinder replaces the original meanwhile.
        const juce::ScopedLock sl (lock);
        finder = interfaceFinder;
    }
    return finder ? finder (audioDeviceName) : nullptr;
}

//==============================================================================
juce::String CDataMgr::makeTraceId (int traceKindFlag)
{
    const juce::ScopedLock sl (lock);
    // The counter is raised before use, so a new manager's first trace id begins with "1:".
    // Measurements count separately, so the same number can occur in both kinds of id.
    return juce::String (++traceIdCounter) + ":" + traceKindWord (traceKindFlag);
}

juce::String CDataMgr::makeMeasurementId (int measurementKind)
{
    const juce::ScopedLock sl (lock);
    return juce::String (++measurementIdCounter) + ":" + measurementKindWord (measurementKind);
}

//==============================================================================
void CDataMgr::loadAnalysisSettings()
{
    namespace Resp = ConfigKeys::SettingsResp;
    namespace Spectrum = ConfigKeys::SettingsSpec;
    namespace Delay = ConfigKeys::DelaySettings;
    namespace Global = ConfigKeys::Global;

    const juce::ScopedLock sl (lock);
    auto& store = *ConfigStore::getInstance();
    const ConfigStore::Path resp { Resp::section }, spectrumSection { Spectrum::section }, delay { Delay::section }, global { Global::section };

    float coherenceBlanking = 0.2f;
    store.getFloat (resp, Resp::cohBlank, coherenceBlanking, 0.2f);
    // Out-of-range values are treated in two ways here: blanking is clamped, so 1.5 becomes 1.0,
    // while a magnitude threshold of -130 goes back to -70 rather than to the nearer limit of
    // -120.
    settings.coherenceBlanking = juce::jlimit (0.0f, 1.0f, coherenceBlanking);

    float threshold = -70.0f;
    store.getFloat (resp, Resp::magThreshold, threshold, -70.0f);
    settings.magnitudeThreshold = threshold < -120.0f || threshold > 0.0f ? -70.0f : threshold;

    store.getBool (resp, Resp::magAvgPolar, settings.magAvgPolar, Resp::defaultMagAvgPolar);
    settings.liveIRFFTSize = readFFTSize (resp, Resp::lirFft, "8k", Resp::defaultLirFft, false);

    int liveIRAveraging = Resp::defaultLirAvg;
    store.getInt (resp, Resp::lirAvg, liveIRAveraging, Resp::defaultLirAvg);
    settings.liveIRAveraging = juce::jmax (0, liveIRAveraging);

    // The transfer-function window is always Hann at start; its stored key is not read.
    settings.responseWindow = 6;
    // The default text is the label of size 1, so a missing key reads back as the multi-time
    // window, which is permitted for this family.
    settings.responseFFTSize = readFFTSize (resp, Resp::fft, fftSizeToString (1), 1, true);
    responseAveraging = readAveraging (resp, Resp::avg, Resp::defaultAvg);
    magnitudeSmoothing = readSmoothing (resp, Resp::smoothMag);
    phaseSmoothing = readSmoothing (resp, Resp::smoothPhase);
    responseWeighting = readWeighting (resp, Resp::weighting);

    int window = Spectrum::defaultWindow;
    store.getInt (spectrumSection, Spectrum::window, window, Spectrum::defaultWindow);
    // Accepts 0 to 9; -1 or 10 gives the default window.
    settings.spectrumWindow = juce::isPositiveAndBelow (window, 10) ? window : Spectrum::defaultWindow;
    settings.spectrumFFTSize = readFFTSize (spectrumSection, Spectrum::fft, "16k", 16384, false);
    spectrumAveraging = readAveraging (spectrumSection, Spectrum::avg, Spectrum::defaultAvg);
    store.getInt (spectrumSection, Spectrum::scale, settings.spectrumBandingIndex, Spectrum::defaultScale);
    spectrumBanding = createBanding (settings.spectrumBandingIndex);
    // Graphs read this atomic copy without the manager's lock, so it has to follow each change of
    // the index in the settings.
    publishedBandingIndex.store (settings.spectrumBandingIndex);
    spectrumWeighting = readWeighting (spectrumSection, Spectrum::weighting);

    store.getBool (spectrumSection, Spectrum::peakHoldEnable, settings.peakHoldEnabled, Spectrum::defaultPeakHoldEnable);
    store.getInt (spectrumSection, Spectrum::peakHoldType, settings.peakHoldType, Spectrum::defaultPeakHoldType);
    bool peakUsesAveraged = Spectrum::defaultPeakUseAvg;
    store.getBool (spectrumSection, Spectrum::peakUseAvg, peakUsesAveraged, Spectrum::defaultPeakUseAvg);
    // The key says "use averaged" and the setting says "from unaveraged", hence the inversion.
    settings.peakFromUnaveraged = ! peakUsesAveraged;
    store.getInt (spectrumSection, Spectrum::peakHoldMs, settings.peakHoldTimeMs, Spectrum::defaultPeakHoldMs);

    int sensitivity = Delay::defaultDelayTrackSensitivity;
    store.getInt (delay, Delay::delayTrackSensitivity, sensitivity, Delay::defaultDelayTrackSensitivity);
    // Zero is a valid sensitivity and only negatives fall back, whereas the tether below must be
    // above zero.
    settings.delayTrackSensitivity = sensitivity < 0 ? Delay::defaultDelayTrackSensitivity : sensitivity;

    float tether = 5.0f;
    store.getFloat (delay, Delay::delayTrackTether, tether, 5.0f);
    settings.delayTrackTether = tether <= 0.0f ? 5.0f : tether;

    // Read into locals, not into the settings: the format setter does nothing when the values
    // equal the current ones, so storing them early would keep them from the records. It also has
    // to come after the spectrum FFT size, from which the banding choices are built.
    int sampleRate = Global::defaultSampleRate, bitDepth = Global::defaultBitDepth;
    store.getInt (global, Global::sampleRate, sampleRate, Global::defaultSampleRate);
    store.getInt (global, Global::bitDepth, bitDepth, Global::defaultBitDepth);
    // Through the rate setter, which also builds the banding choices for that rate (nothing
    // runs and no device is open yet, so only the records and the choices change).
    setGlobalSampleRate (sampleRate, bitDepth);
}

void CDataMgr::storeGlobalFormat (int sampleRate, int bitDepth)
{
    const juce::ScopedLock sl (lock);
    // Each value is replaced on its own: with 44100 Hz and 24 bits set, a call with 48000 and 0
    // stores 48000 and 24.
    if (sampleRate < 1)
        sampleRate = settings.sampleRate;
    if (bitDepth < 1)
        bitDepth = settings.bitDepth;
    // An unchanged format ends here, with neither the keys nor the records touched.
    if (sampleRate == settings.sampleRate && bitDepth == settings.bitDepth)
        return;

    settings.sampleRate = sampleRate;
    settings.bitDepth = bitDepth;

    const ConfigStore::Path global { ConfigKeys::Global::section };
    auto& store = *ConfigStore::getInstance();
    store.setValue (global, ConfigKeys::Global::sampleRate, juce::String (sampleRate));
    store.setValue (global, ConfigKeys::Global::bitDepth, juce::String (bitDepth));

    for (auto& source : sources)
        source->setFormat (sampleRate, bitDepth);
    for (auto& destination : destinations)
    {
        destination->sampleRate = sampleRate;
        destination->bitDepth = bitDepth;
    }
}

CDataMgr::AnalysisSettings CDataMgr::getAnalysisSettings() const
{
    const juce::ScopedLock sl (lock);
    return settings;
}

int CDataMgr::getSampleRate() const
{
    const juce::ScopedLock sl (lock);
    return settings.sampleRate;
}

int CDataMgr::getDefaultAveraging (bool spectrum) const
{
    const juce::ScopedLock sl (lock);
    const auto& averaging = spectrum ? spectrumAveraging : responseAveraging;
    // 1 is also an id that readAveraging turns into no averaging, so "none" survives being stored
    // and read again.
    return averaging != nullptr ? averaging->getMenuId() : 1;
}

juce::String CDataMgr::getDefaultAveragingName (bool spectrum) const
{
    const juce::ScopedLock sl (lock);
    const auto& averaging = spectrum ? spectrumAveraging : responseAveraging;
    return averaging != nullptr ? averaging->getName() : juce::String();
}

int CDataMgr::getDefaultSmoothing (bool magnitude) const
{
    const juce::ScopedLock sl (lock);
    const auto& smoothing = magnitude ? magnitudeSmoothing : phaseSmoothing;
    return smoothing != nullptr ? smoothing->getMenuId() : 1;
}

juce::String CDataMgr::getDefaultSmoothingName (bool magnitude) const
{
    const juce::ScopedLock sl (lock);
    const auto& smoothing = magnitude ? magnitudeSmoothing : phaseSmoothing;
    return smoothing != nullptr ? smoothing->getName() : juce::String();
}

int CDataMgr::getBandingType() const
{
    const juce::ScopedLock sl (lock);
    // Answers from the stored index, not from the banding object, so it works when that object is
    // null.
    return settings.spectrumBandingIndex;
}

juce::String CDataMgr::getDefaultWeightingName (bool spectrum) const
{
    const juce::ScopedLock sl (lock);
    const auto& weighting = spectrum ? spectrumWeighting : responseWeighting;
    return weighting != nullptr ? weightingDisplayName (weighting.get()) : juce::String ("None");
}

std::unique_ptr<IWeighting> CDataMgr::findWeighting (const juce::String& curveName) const
{
    const juce::ScopedLock sl (lock);
    // The finder runs while the manager's lock is held, unlike the interface finder, so it must
    // not wait for a thread that needs this lock.
    return curveName.isNotEmpty() && weightingFinder ? weightingFinder (curveName) : nullptr;
}

std::unique_ptr<IWeighting> CDataMgr::readWeighting (const ConfigStore::Path& section, const juce::String& key) const
{
    juce::String curveName;
    ConfigStore::getInstance()->getValue (section, key, curveName, {});
    // The name is resolved at the moment of reading. If no finder is installed by then the result
    // is null, whatever name is stored.
    return findWeighting (curveName);
}

void CDataMgr::setWeightingFinder (WeightingFinder finder)
{
    const juce::ScopedLock sl (lock);
    // Curves already held are not looked up again here; reloadWeightingCurves does that.
    weightingFinder = std::move (finder);
}

//==============================================================================
void CDataMgr::saveConfiguration()
{
    const juce::ScopedLock sl (lock);
    saveSources();
    saveDestinations();
    // The old section goes before the tabs are written, so an element of a tab deleted since the
    // last save cannot come back at the next start.
    ConfigStore::getInstance()->removePath ({ ConfigKeys::Groups::section });
    saveGroups();
}

// Returns ids rather than pointers, so a caller can keep the list after the lock is released and
// look each one up again, even if a measurement has been deleted in between.
juce::StringArray CDataMgr::getRunningMeasurementIds() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray ids;
    for (const auto& group : groups)
    {
        const auto& members = group->getMeasurementList();
        for (int i = 0; auto* measurement = members.getMeasurement (i); ++i)
            if (CMeasurement::isLiveKind (measurement->getKind()) && measurement->isRunning())
                ids.add (measurement->getId());
    }
    return ids;
}

//==============================================================================
// Called by a source record on whatever thread changed it; only the record and the device
// manager are read here, so the manager's lock is not needed.
void CDataMgr::calibrationOffsetChanged (SourceRecord& source, int channelPosition)
{
    if (source.isCalibratedDevice())
        CDAMgr::getInstance()->setCalibrationLevel (source.getDeviceName(), source.getChannelCalibrationOffset (channelPosition));
}

// A position without a channel, or a channel with a negative device index, is ignored. A channel
// at position 0 with device index 3 sets the inversion of device channel 3.
void CDataMgr::polarityChanged (SourceRecord& source, int channelPosition)
{
    // The device inverts by its own channel index, which need not be the channel's position.
    if (const auto channel = source.getChannel (channelPosition); channel.has_value() && channel->deviceChannelIndex >= 0)
        CDAMgr::getInstance()->setChannelInverted (source.getDeviceName(), channel->deviceChannelIndex, channel->invertPolarity);
}
