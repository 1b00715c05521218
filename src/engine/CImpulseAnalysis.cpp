/*
 * Holds one impulse response, loaded or captured on a background thread, and derives peaks,
 * envelope, frequency response, decay, speech and spectrogram results from it. New samples pass
 * through setImpulse and analyse, which discards old results, builds the broadband data set and
 * runs the steps on it; bandSet filters further sets from that one on demand and keeps them. The
 * selected band decides which set the copying readers serve. controlLock covers the settings and
 * is held for a whole capture, while resultLock covers samples and results. Where both are needed,
 * controlLock is taken first.
 */
#include "engine/CImpulseAnalysis.h"

#include "app/OutsideText.h"
#include "app/SafeFiles.h"
#include "engine/CMathModuleImpulseResponse.h"
#include "dsp/CDataWindow.h"
#include "dsp/IAverage.h"
#include "dsp/NumericHelpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace
{
const juce::String broadbandKey ("Broadband");
constexpr int infiniteAverager = 16;
constexpr int responseWindowType = 6;   // Hann
// Bands with a lower centre are left out of the decay pass in computeDecayMetrics; computeAllBands
// still builds them.
constexpr float lowestAnalysedBand = 125.0f;

std::function<void()>& commandStatesHook()
{
    // One hook serves every instance. Being local to the function, it is constructed on first use
    // and does not depend on the order of static initialisation.
    static std::function<void()> hook;
    return hook;
}

juce::int64 now()
{
    return juce::Time::currentTimeMillis();
}

/** A whole field as a number in the C locale ("1.5", "-3", "1e-3"), whatever LC_NUMERIC says. */
template <typename Number>
bool parseField (const juce::String& field, Number& value)
{
    const auto text = field.trim().toStdString();
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    // from_chars does not accept a leading plus, so one is stepped over.
    const auto result = std::from_chars (text.data() + (text[0] == '+' ? 1 : 0), end, value);
    // The whole text must be used up: "12x" fails, and so does "1.5" for an integer field, where
    // reading stops at the dot.
    return result.ec == std::errc() && result.ptr == end;
}

/** One decay-marker line, as written by writeDecayMarkers. */
struct MarkerLine
{
    // band is 0 for the broadband row and 1 for a band row; centre and tag then name the band.
    // Each index has its level, and the level that belongs to length is noise.
    int band = 0, tag = 0;
    float centre = 0.0f;
    int start = 0, minus10 = 0, minus5 = 0, end = 0, length = 0;
    double startLevel = 0.0, minus10Level = 0.0, minus5Level = 0.0, endLevel = 0.0, noise = 0.0;
};

bool parseMarkerLine (const juce::String& line, MarkerLine& m)
{
    juce::StringArray fields;
    fields.addTokens (line, ",", {});
    // The field order must match writeDecayMarkers. A line with another number of fields, such as
    // a blank one, is refused; on failure m may be partly filled and must not be used.
    return fields.size() == 13
           && parseField (fields[0], m.band) && parseField (fields[1], m.tag) && parseField (fields[2], m.centre)
           && parseField (fields[3], m.start) && parseField (fields[4], m.startLevel)
           && parseField (fields[5], m.minus10) && parseField (fields[6], m.minus10Level)
           && parseField (fields[7], m.minus5) && parseField (fields[8], m.minus5Level)
           && parseField (fields[9], m.end) && parseField (fields[10], m.endLevel)
           && parseField (fields[11], m.length) && parseField (fields[12], m.noise);
}

/** printf's "%f" with a dot. */
juce::String fixed6 (double value)
{
    char text[64];
    // to_chars ignores the locale, which matters here because a decimal comma would split one
    // value into two fields. 1.5 becomes "1.500000".
    const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::fixed, 6);
    return juce::String (text, (size_t) (result.ptr - text));
}

/** (Re)plans one transform length in both directions; false when planning failed. */
bool prepare (CFFT& fft, int& preparedLength, int n)
{
    if (preparedLength == n)
        return true;
    // Marked as unprepared first, so that a failure in either direction is not taken for a usable
    // plan by the next call with the same length.
    preparedLength = 0;
    if (! fft.initDftiDescriptor (n, true) || ! fft.initDftiDescriptor (n, false))
        return false;
    preparedLength = n;
    return true;
}
}

CImpulseAnalysis::CImpulseAnalysis()
    : juce::Thread ("impulse capture")
{
    // A placeholder without devices, so that the driver callbacks and the capture code have an
    // object to call before setDevices is used.
    captureInput = std::make_unique<DualChannelCapture> (juce::String(), -1, juce::String(), -1, ringCapacity);
}

CImpulseAnalysis::~CImpulseAnalysis()
{
    // The thread has to end before controlLock is taken below, because capture holds that lock for
    // as long as it runs.
    signalThreadShouldExit();
    stopThread (10000);
    {
        const juce::ScopedLock cl (controlLock);
        captureInput->closeDevices();
    }
    commandStatesChanged();
}

void CImpulseAnalysis::setCommandStatesChanged (std::function<void()> notify)
{
    // Replaces the former hook for all instances; an empty function turns the notification off.
    commandStatesHook() = std::move (notify);
}

void CImpulseAnalysis::commandStatesChanged()
{
    // Some callers, analyse among them, still hold the locks here, and a capture calls from its
    // own thread. A hook must therefore not wait for another thread that needs this object.
    if (auto& hook = commandStatesHook())
        hook();
}

// Callers hold resultLock. If the clock reads 1000 and the last stamp was 1000 too, the new one is
// 1001; a clock that is set back cannot lower the stamps either.
void CImpulseAnalysis::stamp (Result kind)
{
    // Strictly rising, so that two changes within one millisecond still read as two.
    lastStamp = std::max (now(), lastStamp + 1);
    timeStamps[(int) kind] = lastStamp;
}

//==============================================================================
bool CImpulseAnalysis::setCaptureLength (int n)
{
    if (n <= 0)
        return false;
    {
        // Waits for a running capture to end, since that holds controlLock throughout. The samples
        // go together with the results, because they belong to the old length.
        const juce::ScopedLock cl (controlLock);
        const juce::ScopedLock rl (resultLock);
        captureLength = n;
        impulse.clear();
        timeAxis.clear();
        clearResults();
    }
    commandStatesChanged();
    return true;
}

// This one can block during a capture; getFFTSize returns the same value without taking a lock.
int CImpulseAnalysis::getCaptureLength()
{
    const juce::ScopedLock cl (controlLock);
    return captureLength;
}

// The compute switches take resultLock, so a change cannot fall into the middle of an analysis.
// They start no computation themselves; the next analysis or selection reads them.
void CImpulseAnalysis::setComputeEnergyTimeCurve (bool compute) { const juce::ScopedLock rl (resultLock); computeEtc = compute; }
void CImpulseAnalysis::setComputeFrequencyResponse (bool compute) { const juce::ScopedLock rl (resultLock); computeResponse = compute; }
void CImpulseAnalysis::setComputeDecay (bool compute) { const juce::ScopedLock rl (resultLock); computeDecay = compute; }
void CImpulseAnalysis::setComputeBands (bool compute) { const juce::ScopedLock rl (resultLock); computeBands = compute; }
void CImpulseAnalysis::setComputeAlcons (bool compute) { const juce::ScopedLock rl (resultLock); computeAlcons = compute; }
void CImpulseAnalysis::setComputeBassRatio (bool compute) { const juce::ScopedLock rl (resultLock); computeBassRatio = compute; }
void CImpulseAnalysis::setComputeSti (bool compute) { const juce::ScopedLock rl (resultLock); computeSti = compute; }
// The capture settings take controlLock, so a caller waits until a running capture has finished
// and the values stay fixed during it.
void CImpulseAnalysis::setCaptureWindowType (int type) { const juce::ScopedLock cl (controlLock); captureWindowType = type; }
// The fraction one average shares with the one before it; the capture loop derives its step from
// it and relies on the range 0 to 1.
void CImpulseAnalysis::setOverlap (float value) { const juce::ScopedLock cl (controlLock); overlap = juce::jlimit (0.0f, 1.0f, value); }
// Stored as given; a count of 1 or less means a single pass without an averager.
void CImpulseAnalysis::setAverages (int count) { const juce::ScopedLock cl (controlLock); averages = count; }
void CImpulseAnalysis::setMagnitudeThreshold (float db) { const juce::ScopedLock cl (controlLock); thresholdDb = db; }
void CImpulseAnalysis::setPreDelay (float ms) { const juce::ScopedLock cl (controlLock); preDelayMs = ms; }
void CImpulseAnalysis::setDropOnFault (bool drop) { const juce::ScopedLock cl (controlLock); dropOnFault = drop; }
void CImpulseAnalysis::setDirectWindow (int ms) { const juce::ScopedLock rl (resultLock); decay.setDirectWindow (ms); }

bool CImpulseAnalysis::setDevices (const juce::String& referenceDevice, int referenceChannel,
                                   const juce::String& measurementDevice, int measurementChannel, float rate, int bits)
{
    // Refused while the capture thread runs, because that thread works on the capture object
    // replaced below.
    if (referenceDevice.isEmpty() || measurementDevice.isEmpty() || referenceChannel < 0 || measurementChannel < 0
        || ! (rate > 0.0f) || bits <= 0 || isThreadRunning())
        return false;
    const juce::ScopedLock cl (controlLock);
    // No device delivers to the old capture object now: only a capture registers it.
    captureInput = std::make_unique<DualChannelCapture> (referenceDevice, referenceChannel, measurementDevice,
                                                         measurementChannel, ringCapacity);
    // Mode 2 captures from devices that startCapture opens, mode 1 uses samples already held, and
    // mode 3 marks a loaded impulse, for which startCapture refuses.
    mode = 2;
    sampleRate = rate;
    bitDepth = bits;
    return true;
}

bool CImpulseAnalysis::loadImpulse (float rate, const double* samples, int n, int bits)
{
    if (samples == nullptr || n <= 0 || ! (rate > 0.0f))
        return false;
    // Both locks are held to the end, so no reader sees the new rate with the old samples.
    // setCaptureLength and analyse run inside them; JUCE's critical sections may be entered again
    // by the same thread.
    const juce::ScopedLock cl (controlLock);
    const juce::ScopedLock rl (resultLock);
    mode = 3;
    sampleRate = rate;
    bitDepth = bits;
    // Must come before setImpulse, as it empties the impulse.
    setCaptureLength (n);
    setImpulse (samples, n);
    analyse();
    // Stamped after analyse, which sets every stamp back to zero on its way.
    stamp (Result::load);
    return true;
}

bool CImpulseAnalysis::loadImpulse (float rate, const float* samples, int n, int bits)
{
    if (samples == nullptr || n <= 0)
        return false;
    // Widens the samples to double and leaves the check of the rate and the analysis to the other
    // overload.
    const std::vector<double> converted (samples, samples + n);
    return loadImpulse (rate, converted.data(), n, bits);
}

// Replacing the samples also drops the copy kept for undoing a crop, which would otherwise bring
// back part of an older measurement. Callers hold resultLock and run the analysis themselves.
void CImpulseAnalysis::setImpulse (const double* samples, int n)
{
    impulse.assign (samples, samples + n);
    savedImpulse.clear();
    cropped = false;
    cropStart = cropEnd = -1;
}

//============================================================================== capture
bool CImpulseAnalysis::startCapture (IImpulseAnalysisProgress* listener)
{
    if (isThreadRunning())
        return false;
    {
        const juce::ScopedLock cl (controlLock);
        if (captureLength <= 0 || mode == 3)
            return false;
        // The devices are opened on the caller's thread, so a failure is reported by the return
        // value; the capture thread closes them.
        if (mode == 2 && ! captureInput->openDevices (*this, sampleRate, bitDepth))
            return false;
        // Without devices nothing more is going to arrive, so the samples already held must fill
        // one capture.
        if (mode == 1 && captureInput->getHeldSamples() < captureLength)
            return false;
        progress = listener;
    }
    return startThread (juce::Thread::Priority::high);   // above normal, as module threads
}

bool CImpulseAnalysis::isCapturing() const
{
    return isThreadRunning();
}

void CImpulseAnalysis::cancelCapture()
{
    // Asks the thread to stop and waits for up to ten seconds. capture tests the request in each
    // of its waiting loops.
    signalThreadShouldExit();
    stopThread (10000);
}

void CImpulseAnalysis::run()
{
    capture();
}

bool CImpulseAnalysis::waitForSamples (int needed, juce::int64 deadline, bool& cancelled)
{
    // Checks about once a millisecond. A false result has two meanings: with cancelled set the
    // user or the thread's owner stopped it, without it the deadline passed.
    while (captureInput->getHeldSamples() < needed)
    {
        if (threadShouldExit() || (progress != nullptr && ! progress->keepWaiting()))
        {
            cancelled = true;
            return false;
        }
        if (now() >= deadline)
            return false;
        wait (1);
    }
    return true;
}

// The last frames of a pass that gave no impulse: a channel of exact zeros is silent (an input
// nothing reaches, or a generator that is off); otherwise the module's fault verdicts tell.
CImpulseAnalysis::CaptureFailure CImpulseAnalysis::failureOf (CMathModuleImpulseResponse& module, const std::vector<double>& reference,
                                                               const std::vector<double>& measurement)
{
    const auto silent = [] (const std::vector<double>& x) { return std::all_of (x.begin(), x.end(), [] (double v) { return v == 0.0; }); };
    // The reference is tested first, so when both channels are silent the reference is the one
    // reported.
    if (silent (reference))
        return CaptureFailure::silentReference;
    if (silent (measurement))
        return CaptureFailure::silentMeasurement;
    if (module.hasReferenceFault())
        return CaptureFailure::referenceFault;
    if (module.hasMeasurementFault())
        return CaptureFailure::measurementFault;
    return CaptureFailure::none;
}

// Capture thread.
void CImpulseAnalysis::capture()
{
    // Held until the capture ends. Setters that need this lock wait that long, while
    // setSpeechLevel gives up at once and readers need only resultLock.
    const juce::ScopedLock cl (controlLock);
    auto& input = *captureInput;
    const bool fromDevices = mode == 2;
    const auto closeDevices = [&] { if (fromDevices) input.closeDevices(); };
    // Repeats the checks of startCapture, because the state may have changed between its release
    // of the lock and this thread taking it.
    if ((fromDevices && ! input.areDevicesOpen()) || (mode == 1 && input.getHeldSamples() < captureLength) || mode == 3)
        return closeDevices();

    const int n = captureLength;
    auto module = std::make_unique<CMathModuleImpulseResponse> ("ImpulseAnalysis", input.getReferenceDevice(), input.getReferenceChannel(),
                                                                input.getMeasurementDevice(), input.getMeasurementChannel());
    module->setFFTSize (n);
    module->setThresholdDb (juce::jlimit (-120.0f, 0.0f, thresholdDb));
    module->setWindowType (captureWindowType);
    module->setDropOnFault (dropOnFault);

    bool cancelled = false;
    captureFailure = CaptureFailure::none;
    if (progress != nullptr)
    {
        // The listener may take its time; blocks from before its answer are not wanted.
        input.setAccepting (false);
        input.reset();
        const bool go = progress->captureStarting();
        input.setAccepting (true);
        // A refusal by the listener is reported as a cancelled capture, not as a failed one.
        if (! go)
        {
            progress->captureFinished (false, true);
            return closeDevices();
        }
    }

    // The rate the device really delivers replaces the requested one, and the steps below, from
    // the pre-delay to the time axis, use it.
    if (input.getSampleRate() > 0.0f)
        sampleRate = input.getSampleRate();
    // The pre-delay as a number of samples without its sign, for example 480 for 10 ms at 48 kHz.
    // The sign is used further down to choose the channel that is read earlier.
    int g = std::abs (msToSamples (preDelayMs, sampleRate));
    // An offset as long as the capture or longer cannot be used. The setting itself is reset too,
    // so the tests of its sign below agree with g.
    if (g >= n)
    {
        preDelayMs = 0.0f;
        g = 0;
    }
    // A quarter of a capture more than one capture length lets the system settle.
    const double waitMs = (double) n / sampleRate * 1000.0 * 1.25;
    // For 48000 samples at 48 kHz waitMs is 1250, so 60000 samples plus g are needed, and the wait
    // ends with a failure after 3250 ms.
    const int needed = g + (int) (waitMs * sampleRate / 1000.0);
    // The buffer has to be able to hold this many, or the wait below could not reach its goal.
    input.ensureCapacity (needed);
    if (! waitForSamples (needed, now() + (juce::int64) waitMs + 2000, cancelled))
    {
        if (! cancelled)
            captureFailure = CaptureFailure::noSamples;
        if (progress != nullptr)
            progress->captureFinished (false, cancelled);
        return closeDevices();
    }

    const bool averaging = averages > 1;
    const int count = std::max (1, averages.load());
    if (averaging)
        module->setAverager (createAverage (infiniteAverager));
    // The number of new samples to wait for between averages: an overlap of 0.75 with 65536
    // samples gives 16384.
    const int hop = (int) ((1.0f - overlap) * (float) n);
    // At most one of the two skips is above zero: a positive pre-delay offsets the reading of the
    // reference, a negative one that of the measurement.
    const int referenceSkip = preDelayMs > 0.0f ? g : 0;
    const int measurementSkip = preDelayMs < 0.0f ? g : 0;
    std::vector<double> reference ((size_t) n), measurement ((size_t) n);

    // Each turn is a complete measurement with its averages. It repeats as long as the listener
    // asks for more; without a listener there is one turn.
    while (! threadShouldExit())
    {
        // The channel with the skip reaches g samples further back, so n alone would not be
        // enough.
        while (input.getHeldSamples() < n + g && ! threadShouldExit())
            wait (10);
        // Clears what the previous turn accumulated, so a repeated measurement does not mix with
        // the one before.
        module->reset();
        cancelled = false;
        bool framesRead = false;
        for (int i = 0; i < count && ! threadShouldExit(); ++i)
        {
            if (! input.readNewest (reference.data(), measurement.data(), n, referenceSkip, measurementSkip))
                continue;   // overwritten while copied: this average is skipped
            // Remembers that at least one read worked. If none did, the buffers hold no current
            // samples and failureOf could not judge them.
            framesRead = true;
            module->pushBlocks (reference.data(), measurement.data(), n, sampleRate, bitDepth);
            module->computeImpulse();
            // The listener hears of an average only when there is an impulse to show, and its
            // refusal cancels the whole capture.
            if (module->getImpulse (averaging) != nullptr && progress != nullptr && ! progress->averageDone (i + 1, count))
            {
                cancelled = true;
                break;
            }
            // No wait follows the last average, and at full overlap the next one is read at once.
            if (i + 1 < count && overlap < 1.0f)
                while (input.getNewSamples() < hop && ! threadShouldExit())
                    wait (10);
        }

        const double* result = module->getImpulse (averaging);
        cancelled = cancelled || threadShouldExit();
        const bool success = ! cancelled && result != nullptr;
        // Success and cancellation both clear the failure. Otherwise the last frames tell the
        // cause, or noSamples does when nothing could be read.
        captureFailure = success || cancelled ? CaptureFailure::none
                         : framesRead ? failureOf (*module, reference, measurement) : CaptureFailure::noSamples;
        if (success)
        {
            {
                const juce::ScopedLock rl (resultLock);
                setImpulse (result, n);
                // With a positive pre-delay the analysis is left to shiftImpulse, which runs it
                // after turning the samples; doing it here too would be wasted. The shift is
                // zeroed because the new samples have not been turned yet.
                if (preDelayMs <= 0.0f)
                    analyse();
                else
                    timeShift = 0;
            }
            if (preDelayMs > 0.0f)
                shiftImpulse (preDelayMs);
            {
                const juce::ScopedLock rl (resultLock);
                // Comes after both analysis paths, as each of them resets the stamps.
                stamp (Result::capture);
            }
            commandStatesChanged();
        }
        const bool more = progress != nullptr && progress->captureFinished (success, cancelled);
        if (! more || cancelled)
            break;
    }
    closeDevices();
}

//============================================================================== analysis
void CImpulseAnalysis::clearResults()
{
    dataSets.clear();
    responsePower.clear();
    responseFrequencies.clear();
    // The range belonged to the old samples. While it is -1, computeWindowedResponse finds an
    // empty range and returns false, until computeFrequencyResponse sets a new one.
    responseStart = responseEnd = -1;
    spectrogram.clear();
    sti.computeStiBands (nullptr, 0, sampleRate, bandFilters);   // clears the results, keeps the corrections
    alconsValid = bassRatioValid = false;
    alcons = {};
    bassRatio = {};
    // lastStamp is kept, so stamps given after a reset are still higher than those a reader saw
    // before it.
    for (auto& t : timeStamps)
        t = 0;
    // Callers that analyse again with samples that stay rotated save this value beforehand and put
    // it back.
    timeShift = 0;
    selectionHasData = true;
}

CImpulseAnalysisDataSet* CImpulseAnalysis::broadband()
{
    // Relies on analyse adding the broadband set first, to an empty list; bands are appended
    // behind it. nullptr means there is no analysed impulse.
    return dataSets.empty() ? nullptr : dataSets.front().get();
}

CImpulseAnalysisDataSet* CImpulseAnalysis::findSet (const juce::String& key)
{
    for (auto& set : dataSets)
        if (set->key == key)
            return set.get();
    return nullptr;
}

CImpulseAnalysisDataSet* CImpulseAnalysis::current()
{
    // A centre of zero stands for broadband. A chosen band whose set could not be built gives
    // nullptr, so readers report failure and do not pass off broadband data as the band's.
    if (selectedCentre <= 0.0f)
        return broadband();
    if (! selectionHasData)
        return nullptr;
    const auto* band = bandFilters.find (selectedCentre, selectedTag);
    return band != nullptr ? findSet (CImpulseBandFilters::dataSetKey (*band->filter)) : nullptr;
}

// Returns the stored set of a band or filters a new one from the broadband set, so a high-pass in
// force is included. A new set has samples and a peak only; created tells the caller that runSteps
// is still due.
CImpulseAnalysisDataSet* CImpulseAnalysis::bandSet (float nominalCentre, int tag, bool* created)
{
    if (created != nullptr)
        *created = false;
    auto* source = broadband();
    const auto* band = bandFilters.find (nominalCentre, tag);
    if (source == nullptr || band == nullptr)
        return nullptr;
    if (auto* existing = findSet (CImpulseBandFilters::dataSetKey (*band->filter)))
        return existing;
    auto set = std::make_unique<CImpulseAnalysisDataSet>();
    if (! bandFilters.fillDataSet (nominalCentre, tag, source->getImpulse(), source->getImpulseLength(), sampleRate, *set))
        return nullptr;
    findPeak (*set);
    // The list owns the sets through pointers, so growing it leaves earlier set pointers valid.
    // Iterators and range loops over dataSets do not survive this call.
    dataSets.push_back (std::move (set));
    if (created != nullptr)
        *created = true;
    return dataSets.back().get();
}

// Rebuilds everything from the stored impulse; callers hold resultLock. The high-pass writes into
// the data set, not into the impulse, so removing the filter and analysing again gives the
// unfiltered result.
void CImpulseAnalysis::analyse()
{
    clearResults();
    const int n = (int) impulse.size();
    if (n > 0)
    {
        timeAxis.resize ((size_t) n);
        // Milliseconds from the first sample: at 48 kHz index 48 is at 1 ms.
        for (int i = 0; i < n; ++i)
            timeAxis[(size_t) i] = (double) i * 1000.0 / sampleRate;

        auto set = std::make_unique<CImpulseAnalysisDataSet> (broadbandKey);
        if (double* samples = set->ensureImpulse (n))
        {
            if (highPass != nullptr)
            {
                // The filter may have been made at another rate than that of the impulse now
                // loaded.
                highPass->setSampleRate (sampleRate);
                highPass->process (impulse.data(), samples, n);
            }
            else
            {
                std::copy (impulse.begin(), impulse.end(), samples);
            }
            dataSets.push_back (std::move (set));
            decay.setSampleRate (sampleRate);
            runSteps (*broadband());
            stamp (Result::analysis);
        }
    }
    // The clearing above removed the selected band's set as well, so it is built again here. For a
    // broadband selection this does nothing.
    applySelection();
    commandStatesChanged();
}

void CImpulseAnalysis::runSteps (CImpulseAnalysisDataSet& set)
{
    // The peak is found for every set that passes through; the envelope, response and decay steps
    // depend on their switches.
    findPeak (set);
    if (computeEtc)
        computeEnergyTimeCurve (set);
    if (computeResponse)
        computeWindowedResponse (set);
    computeDecayMetrics (set);
    // %ALcons, bass ratio and STI belong to the whole impulse: a band's steps would repeat them.
    if (&set == broadband())
    {
        computeAlconsAndBassRatio();
        if (computeSti && sti.computeStiBands (set.getImpulse(), set.getImpulseLength(), sampleRate, bandFilters))
            stamp (Result::sti);
    }
    spectrogram.clear();
}

void CImpulseAnalysis::findPeak (CImpulseAnalysisDataSet& set)
{
    const int index = findPeakIndex (set.getImpulse(), set.getImpulseLength(), true);
    // Without a peak, as for an empty set, the fields keep their previous values.
    if (index < 0)
        return;
    double level = set.getImpulse()[index];
    amplitudeToDecibels (&level, 1);
    set.peakIndex = index;
    set.peakLevel = level;
    // Index 480 at 48 kHz gives 10 ms. The time counts from the start of the samples as they
    // stand, after any rotation.
    set.peakTime = (float) ((double) index / sampleRate * 1000.0);
}

// The envelope of the analytic signal: bins 1 .. n/2 - 1 doubled, DC and Nyquist kept, the
// negative frequencies cleared; so a steady tone's envelope is flat at its amplitude.
bool CImpulseAnalysis::computeEnergyTimeCurve (CImpulseAnalysisDataSet& set)
{
    const int n = set.getImpulseLength();
    double* etc = set.ensureEnergyTimeCurve (n);
    // The plan is kept in fft between calls, so sets of the same length share it.
    if (etc == nullptr || n < 2 || ! prepare (fft, fftLength, n))
        return false;
    std::vector<double> re ((size_t) n), im ((size_t) n);
    if (! fft.transformAnySize (true, set.getImpulse(), nullptr, re.data(), im.data(), n, false, false))
        return false;
    // For n = 8 this is 4: bins 1 to 3 are doubled, 4 is the Nyquist bin and 5 to 7 are cleared.
    // For n = 7 it is 4 as well, there is no Nyquist bin, and 4 to 6 are cleared.
    const int positiveEnd = (n + 1) / 2;   // bins 1 .. positiveEnd - 1 are positive frequencies
    for (int k = 1; k < positiveEnd; ++k)
    {
        re[(size_t) k] *= 2.0;
        im[(size_t) k] *= 2.0;
    }
    for (int k = n / 2 + 1; k < n; ++k)
        re[(size_t) k] = im[(size_t) k] = 0.0;
    if (! fft.transformAnySize (false, re.data(), im.data(), re.data(), im.data(), n, false, false))
        return false;
    // The division by n takes out the gain of the forward and inverse pair, so the envelope has
    // the scale of the impulse.
    for (int i = 0; i < n; ++i)
        etc[i] = std::sqrt (re[(size_t) i] * re[(size_t) i] + im[(size_t) i] * im[(size_t) i]) / n;
    return true;
}

bool CImpulseAnalysis::computeWindowedResponse (const CImpulseAnalysisDataSet& set)
{
    const int n = set.getImpulseLength();
    // The range is clamped to the set, with end exclusive. From 100 to 1124 gives 1024 samples,
    // 513 bins and, at 48 kHz, a spacing of 46.875 Hz.
    const int start = std::max (0, responseStart);
    const int end = std::min (responseEnd, n);
    const int length = end - start;
    if (set.getImpulse() == nullptr || length < 1)
        return false;
    std::vector<double> re (set.getImpulse() + start, set.getImpulse() + end), im ((size_t) length);
    // The window tapers the edges made by cutting out a part. The full impulse is transformed as
    // it is.
    if (length != n)
        CDataWindow (responseWindowType).apply (re.data(), length);
    // A plan of its own, because this length follows the chosen range and would displace the one
    // kept for the envelope.
    CFFT transform;
    if (! transform.initDftiDescriptor (length, true)
        || ! transform.transformAnySize (true, re.data(), nullptr, re.data(), im.data(), length, false, false))
        return false;
    const int bins = length / 2 + 1;
    // There is one response buffer for all sets; it holds whichever set was computed last, so a
    // change of selection has to compute it again.
    responsePower.resize ((size_t) bins);
    responseFrequencies.resize ((size_t) bins);
    for (int k = 0; k < bins; ++k)
    {
        // Stored as squared magnitude, not in decibels.
        responsePower[(size_t) k] = re[(size_t) k] * re[(size_t) k] + im[(size_t) k] * im[(size_t) k];
        responseFrequencies[(size_t) k] = sampleRate / (float) length * (float) k;
    }
    stamp (Result::frequencyResponse);
    return true;
}

void CImpulseAnalysis::computeDecayMetrics (CImpulseAnalysisDataSet& set)
{
    if (computeBands)
    {
        // bandSet only filters and finds the peak, so running this from a band's own runSteps does
        // not recurse.
        for (int i = 0; i < bandFilters.size(); ++i)
        {
            const auto& filter = *bandFilters.getBand (i).filter;
            if (filter.getFrequency() < lowestAnalysedBand)
                continue;
            // A set that already has a curve is skipped, which saves work and keeps markers that
            // were moved by hand.
            if (auto* band = bandSet (filter.getFrequency(), filter.getTag()); band != nullptr && band->getDecayCurve() == nullptr)
                decay.analyseDecay (*band);
        }
        stamp (Result::bands);
        // The loop has dealt with centres from 125 Hz up, so only a set below that still needs its
        // analysis here.
        if (set.centre < lowestAnalysedBand)
            decay.analyseDecay (set);
    }
    else if (computeDecay)
    {
        decay.analyseDecay (set);
    }
}

void CImpulseAnalysis::computeAlconsAndBassRatio()
{
    // Asks for both results; applyFollowUp still obeys the two compute switches.
    applyFollowUp ({ true, true });
}

void CImpulseAnalysis::applyFollowUp (CDecayAnalysis::FollowUp followUp)
{
    // Recomputes just what the flags name. A result whose flag is false stays as it was.
    if (computeAlcons && followUp.alcons)
    {
        CDecayAnalysis::Alcons result;
        auto* band = bandSet (2000.0f, 1);
        // A failure also replaces the old value with an empty one, so nothing from an earlier
        // impulse remains.
        alconsValid = band != nullptr && decay.computeAlcons (*band, result);
        alcons = alconsValid ? result : CDecayAnalysis::Alcons();
    }
    if (computeBassRatio && followUp.bassRatio)
    {
        double rt[4] = {};
        bool ok = true;
        const float centres[] = { 125.0f, 250.0f, 500.0f, 1000.0f };
        // All four reverberation times are required; the first band that fails ends the loop and
        // makes the ratio invalid.
        for (int i = 0; i < 4 && ok; ++i)
        {
            auto* band = bandSet (centres[i], 1);
            // An existing curve is used as it is, so a decay adjusted through its markers enters
            // the ratio. Only a band without one is analysed.
            ok = band != nullptr && (band->getDecayCurve() != nullptr || decay.analyseDecay (*band));
            rt[i] = ok ? band->rt60 : 0.0;
        }
        CDecayAnalysis::BassRatio result;
        bassRatioValid = ok && CDecayAnalysis::computeBassRatio (rt[0], rt[1], rt[2], rt[3], result);
        bassRatio = bassRatioValid ? result : CDecayAnalysis::BassRatio();
    }
}

void CImpulseAnalysis::applySelection()
{
    if (impulse.empty() || selectedCentre <= 0.0f)
        return;
    bool created = false;
    auto* set = bandSet (selectedCentre, selectedTag, &created);
    // When the band cannot be built, for instance because its filter failed, current returns
    // nullptr from here on.
    selectionHasData = set != nullptr;
    if (set == nullptr)
        return;
    if (created)
    {
        runSteps (*set);
    }
    else
    {
        // A stored set keeps its decay and markers. The response is made again because its buffer
        // is shared, and the envelope because its switch may have been off when the set was built.
        if (computeResponse)
            computeWindowedResponse (*set);
        if (computeEtc)
            computeEnergyTimeCurve (*set);
    }
}

bool CImpulseAnalysis::selectBand (float nominalCentre, int tag)
{
    const auto* band = nominalCentre > 0.0f ? bandFilters.find (nominalCentre, tag) : nullptr;
    // An unknown centre with a positive tag is an error and leaves the selection alone. With a tag
    // of zero or less, or a centre of zero or less, broadband is selected.
    if (band == nullptr && tag > 0 && nominalCentre > 0.0f)
        return false;
    {
        const juce::ScopedLock rl (resultLock);
        selectedCentre = band != nullptr ? nominalCentre : 0.0f;
        selectedTag = band != nullptr ? tag : 0;
        selectionHasData = true;
        if (! impulse.empty())
        {
            // The shared response may still show a band, so it is made again from the broadband
            // set. applySelection below returns at once in this case.
            if (selectedCentre <= 0.0f)
            {
                if (auto* set = broadband())
                {
                    if (computeResponse)
                        computeWindowedResponse (*set);
                    if (computeEtc)
                        computeEnergyTimeCurve (*set);
                }
            }
            applySelection();
            stamp (Result::analysis);
            stamp (Result::bands);
        }
    }
    commandStatesChanged();
    return true;
}

void CImpulseAnalysis::setHighPassFrequency (float hz)
{
    const juce::ScopedLock cl (controlLock);
    const juce::ScopedLock rl (resultLock);
    const float present = highPass != nullptr ? highPass->getFrequency() : 0.0f;
    // Zero or less means off, so an unchanged frequency, or turning off a filter that is not
    // there, costs no new analysis.
    if (hz == present || (hz <= 0.0f && highPass == nullptr))
        return;
    highPass = hz > 0.0f ? std::make_unique<CFilterFIRHighPass> (hz, sampleRate) : nullptr;
    // analyse sets the shift to zero, but the samples stay rotated, so the value is put back to
    // keep later shifts correct.
    const int shift = timeShift;
    analyse();
    timeShift = shift;
}

bool CImpulseAnalysis::computeFrequencyResponse (int start, int end)
{
    const juce::ScopedLock rl (resultLock);
    auto* set = current();
    if (set == nullptr)
        return false;
    // The range is kept, and selectBand uses it again for the next set.
    responseStart = start;
    responseEnd = end;
    return computeWindowedResponse (*set);
}

bool CImpulseAnalysis::computeSpectrogram (int size, float frameOverlap, int windowType)
{
    const juce::ScopedLock rl (resultLock);
    // Works on the stored impulse, so neither the selected band nor the high-pass affects the
    // spectrogram.
    const int n = (int) impulse.size();
    if (size <= 0 || size > n || frameOverlap < 0.0f || frameOverlap >= 1.0f)
        return false;
    // Cleared before anything can fail, so a false result does not leave old frames behind.
    spectrogram.clear();
    spectrogram.fftSize = size;
    spectrogram.overlap = frameOverlap;
    spectrogram.windowType = windowType;
    spectrogram.sampleRate = sampleRate;
    try
    {
        CFFT transform;
        if (! transform.initDftiDescriptor (size, true))
            return false;
        const int bins = size / 2 + 1;
        // Size 1024 with overlap 0.5 steps by 512, which gives 7 frames for 4096 samples. The
        // minimum of 1 keeps the loop moving when the step rounds down to 0, as for size 10 with
        // overlap 0.95.
        const int hop = std::max (1, (int) ((1.0f - frameOverlap) * (float) size));
        CDataWindow window (windowType);
        std::vector<double> re ((size_t) size), im ((size_t) size);
        // Only full frames are taken; samples left over at the end are not padded.
        for (int start = 0; start + size <= n; start += hop)
        {
            std::copy (impulse.begin() + start, impulse.begin() + start + size, re.begin());
            window.apply (re.data(), size);
            if (! transform.transformAnySize (true, re.data(), nullptr, re.data(), im.data(), size, true, true))
            {
                spectrogram.clear();
                return false;
            }
            powerToDecibels (re.data(), bins);
            spectrogram.frames.emplace_back (re.begin(), re.begin() + bins);
        }
        for (int k = 0; k < bins; ++k)
            spectrogram.frequencies.push_back (sampleRate / (float) size * (float) k);
    }
    catch (const std::bad_alloc&)
    {
        // A small step over a long impulse can need more memory than there is. The partial result
        // is released and the call reports failure.
        spectrogram.clear();
        return false;
    }
    stamp (Result::spectrogram);
    return true;
}

//============================================================================== editing
bool CImpulseAnalysis::cropImpulse (int start, int end)
{
    {
        const juce::ScopedLock cl (controlLock);
        const juce::ScopedLock rl (resultLock);
        const int shift = timeShift;
        // A negative start means undo. The saved copy is kept, so undoing twice is harmless;
        // without one the call fails.
        if (start < 0)
        {
            if (savedImpulse.empty())
                return false;
            impulse = savedImpulse;
            cropped = false;
        }
        else
        {
            const int n = (int) impulse.size();
            // An end that is negative or too large means up to the last sample: of 48000 samples,
            // start 4800 with end -1 leaves 43200.
            if (end < 0 || end > n)
                end = n;
            if (end - start <= 0)
                return false;
            // One level of undo: cropping an already cropped impulse saves the shorter one.
            savedImpulse = impulse;
            impulse.assign (savedImpulse.begin() + start, savedImpulse.begin() + end);
            cropStart = start;
            cropEnd = end;
            cropped = true;
        }
        analyse();
        // Cropping does not change how far the samples were rotated, so the shift analyse has
        // cleared is put back.
        timeShift = shift;
    }
    return true;
}

bool CImpulseAnalysis::isCropped()
{
    const juce::ScopedLock rl (resultLock);
    return cropped;
}

bool CImpulseAnalysis::rotate (int samples)
{
    const int n = (int) impulse.size();
    if (n == 0)
        return false;
    // Any amount is brought into 0 to n - 1 first. With n = 8, -3 becomes 5, and turning left by 5
    // is the same as turning right by 3.
    samples %= n;
    if (samples < 0)
        samples += n;
    if (samples == 0)
        return true;
    // Left rotation by three reversals, in place.
    std::reverse (impulse.begin(), impulse.begin() + samples);
    // Turning 1 2 3 4 5 left by 2: the first step gave 2 1 3 4 5, this one gives 2 1 5 4 3 and the
    // last 3 4 5 1 2.
    std::reverse (impulse.begin() + samples, impulse.end());
    std::reverse (impulse.begin(), impulse.end());
    return true;
}

bool CImpulseAnalysis::shiftImpulse (float ms)
{
    {
        const juce::ScopedLock cl (controlLock);
        const juce::ScopedLock rl (resultLock);
        const int shift = msToSamples (ms, sampleRate);
        // The shift is absolute, so only the difference is turned. With 100 samples already
        // applied, a request for 480 turns by 380, and a request for 0 ms restores the original
        // order.
        if (! rotate (shift - timeShift))
            return false;
        analyse();
        // Has to follow analyse, which zeroes it.
        timeShift = shift;
    }
    return true;
}

//============================================================================== STI
bool CImpulseAnalysis::setSpeechLevel (bool on, float offsetDb)
{
    // Tries the locks and returns false when one is taken, so the caller does not stall during a
    // capture and can ask again later.
    const juce::ScopedTryLock cl (controlLock);
    if (! cl.isLocked())
        return false;
    const juce::ScopedTryLock rl (resultLock);
    if (! rl.isLocked())
        return false;
    sti.setSpeechLevel (on, offsetDb);
    return true;
}

bool CImpulseAnalysis::setStiCorrections (const std::vector<float>& noise, const std::vector<float>& correction, bool recompute)
{
    const juce::ScopedLock rl (resultLock);
    const bool ok = sti.setStiCorrections (noise, correction, recompute);
    // Stamped only when the index was really computed again; corrections that were merely stored
    // leave the results unchanged.
    if (ok && recompute)
        stamp (Result::sti);
    return ok;
}

void CImpulseAnalysis::getSpeechLevel (bool& on, float& offsetDb)
{
    const juce::ScopedLock rl (resultLock);
    on = sti.isSpeechLevelOn();
    offsetDb = sti.getSpeechLevelOffset();
}

void CImpulseAnalysis::copyStiCorrections (std::vector<float>& noise, std::vector<float>& correction)
{
    const juce::ScopedLock rl (resultLock);
    noise = sti.getNoise();
    correction = sti.getCorrections();
}

//============================================================================== readers
namespace
{
bool copyExactly (const double* data, int length, double* out, int n)
{
    // The length must match exactly. If the results changed after the caller asked for the size,
    // the copy is refused and nothing is cut short or left unfilled.
    if (data == nullptr || out == nullptr || length <= 0 || n != length)
        return false;
    std::copy (data, data + n, out);
    return true;
}
}

bool CImpulseAnalysis::hasImpulse() { const juce::ScopedLock rl (resultLock); return ! impulse.empty(); }
int CImpulseAnalysis::getImpulseLength() { const juce::ScopedLock rl (resultLock); return (int) impulse.size(); }
float CImpulseAnalysis::getSampleRate() { const juce::ScopedLock rl (resultLock); return sampleRate; }
int CImpulseAnalysis::getTimeShift() { const juce::ScopedLock rl (resultLock); return timeShift; }
// These four read atomics, so they return at once even while a capture or an analysis holds the
// locks.
int CImpulseAnalysis::getSourceMode() const { return mode.load(); }
int CImpulseAnalysis::getAverages() const { return averages.load(); }
int CImpulseAnalysis::getFFTSize() const { return captureLength.load(); }
int CImpulseAnalysis::getBitDepth() const { return bitDepth.load(); }

bool CImpulseAnalysis::copyImpulse (double* out, int n)
{
    // Gives the stored samples, without high-pass or band filter; copyDataSetImpulse gives the
    // filtered ones of the selection.
    const juce::ScopedLock rl (resultLock);
    return copyExactly (impulse.data(), (int) impulse.size(), out, n);
}

bool CImpulseAnalysis::copyTimeAxis (double* out, int n)
{
    const juce::ScopedLock rl (resultLock);
    return ! impulse.empty() && copyExactly (timeAxis.data(), (int) timeAxis.size(), out, n);
}

bool CImpulseAnalysis::copyEnergyTimeCurve (double* out, int n)
{
    const juce::ScopedLock rl (resultLock);
    const auto* set = current();
    return set != nullptr && copyExactly (set->getEnergyTimeCurve(), set->getEnergyTimeCurveLength(), out, n);
}

bool CImpulseAnalysis::copyDataSetImpulse (double* out, int n)
{
    const juce::ScopedLock rl (resultLock);
    const auto* set = current();
    return set != nullptr && copyExactly (set->getImpulse(), set->getImpulseLength(), out, n);
}

bool CImpulseAnalysis::copyDecayCurve (double* out, int n)
{
    const juce::ScopedLock rl (resultLock);
    const auto* set = current();
    return set != nullptr && copyExactly (set->getDecayCurve(), set->getDecayCurveLength(), out, n);
}

int CImpulseAnalysis::getDecayCurveLength()
{
    const juce::ScopedLock rl (resultLock);
    const auto* set = current();
    return set != nullptr ? set->getDecayCurveLength() : 0;
}

bool CImpulseAnalysis::hasDecayCurve()
{
    return getDecayCurveLength() > 0;
}

bool CImpulseAnalysis::copyFrequencyResponse (double* power, float* frequencies, int n)
{
    const juce::ScopedLock rl (resultLock);
    // One check serves both arrays, because computeWindowedResponse resizes them together. Both
    // outputs need room for n values.
    if (frequencies == nullptr || ! copyExactly (responsePower.data(), (int) responsePower.size(), power, n))
        return false;
    std::copy (responseFrequencies.begin(), responseFrequencies.end(), frequencies);
    return true;
}

int CImpulseAnalysis::getFrequencyResponseLength()
{
    const juce::ScopedLock rl (resultLock);
    return (int) responsePower.size();
}

bool CImpulseAnalysis::copySpectrogram (ImpulseBufferSet& out)
{
    const juce::ScopedLock rl (resultLock);
    if (spectrogram.frames.empty())
        return false;
    out = spectrogram;
    return true;
}

bool CImpulseAnalysis::isBroadbandValid()
{
    const juce::ScopedLock rl (resultLock);
    // Asks about the broadband decay curve whatever band is selected.
    const auto* set = broadband();
    return set != nullptr && set->getDecayCurve() != nullptr;
}

double CImpulseAnalysis::samplesToMs (int index)
{
    const juce::ScopedLock rl (resultLock);
    return sampleRate > 0.0f ? (double) index * 1000.0 / (double) sampleRate : 0.0;
}

bool CImpulseAnalysis::computeAllBands()
{
    {
        const juce::ScopedLock cl (controlLock);
        const juce::ScopedLock rl (resultLock);
        if (impulse.empty())
            return false;
        // Goes through all bands, including those below 125 Hz. Sets that exist already are left
        // alone, with their markers.
        for (int i = 0; i < bandFilters.size(); ++i)
        {
            const auto& filter = *bandFilters.getBand (i).filter;
            bool created = false;
            auto* set = bandSet (filter.getFrequency(), filter.getTag(), &created);
            if (set != nullptr && created)
                runSteps (*set);
        }
        stamp (Result::bands);
    }
    commandStatesChanged();
    return true;
}

bool CImpulseAnalysis::hasResults()
{
    const juce::ScopedLock rl (resultLock);
    // Looks at the spectrogram only; an impulse with decay or speech results but no spectrogram
    // gives false.
    return ! spectrogram.frames.empty();
}

bool CImpulseAnalysis::copyBandDataSets (std::vector<CImpulseAnalysisDataSet>& out)
{
    const juce::ScopedLock rl (resultLock);
    if (dataSets.empty())
        return false;
    out.clear();
    // Copies each set, broadband first, so the caller can go on using them after the lock is
    // released. When there are none, out is left untouched.
    for (const auto& set : dataSets)
        out.emplace_back (*set);
    return true;
}

bool CImpulseAnalysis::copyCurrentDataSet (std::unique_ptr<CImpulseAnalysisDataSet>& out)
{
    const juce::ScopedLock rl (resultLock);
    const auto* set = current();
    if (set == nullptr)
        return false;
    out = std::make_unique<CImpulseAnalysisDataSet> (*set);
    return true;
}

bool CImpulseAnalysis::getPeak (int& index, double& levelDb, float& timeMs)
{
    const juce::ScopedLock rl (resultLock);
    const auto* set = current();
    if (set == nullptr || set->getImpulse() == nullptr)
        return false;
    index = set->peakIndex;
    levelDb = set->peakLevel;
    timeMs = set->peakTime;
    return true;
}

bool CImpulseAnalysis::getAlcons (double& value, double& second)
{
    const juce::ScopedLock rl (resultLock);
    if (! alconsValid)
        return false;
    value = alcons.alcons;
    second = alcons.second;
    return true;
}

bool CImpulseAnalysis::getBassRatio (CDecayAnalysis::BassRatio& out)
{
    const juce::ScopedLock rl (resultLock);
    if (! bassRatioValid)
        return false;
    out = bassRatio;
    return true;
}

bool CImpulseAnalysis::getSti (double& index, double& stipa, double& cis)
{
    const juce::ScopedLock rl (resultLock);
    // Empty records mean that no index was computed for this impulse, and the outputs are left
    // alone.
    if (sti.getStiRecords().empty())
        return false;
    index = sti.getSti();
    stipa = sti.getStipa();
    cis = sti.getCis();
    return true;
}

bool CImpulseAnalysis::copyStiRecords (std::vector<StiBandRecord>& stiRecords, std::vector<StiBandRecord>& stipaRecords)
{
    const juce::ScopedLock rl (resultLock);
    if (sti.getStiRecords().empty())
        return false;
    stiRecords = sti.getStiRecords();
    stipaRecords = sti.getStipaRecords();
    return true;
}

juce::int64 CImpulseAnalysis::getTimeStamp (Result kind)
{
    const juce::ScopedLock rl (resultLock);
    // Zero means not produced since the results were last cleared. A reader can compare stamps to
    // see whether its copy is out of date.
    return kind < Result::count ? timeStamps[(int) kind] : 0;
}

//============================================================================== decay markers
bool CImpulseAnalysis::writeDecayMarkers (const juce::File& file)
{
    juce::String text;
    {
        // The text is built under the lock and written after its release, so a slow disk does not
        // hold up an analysis.
        const juce::ScopedLock rl (resultLock);
        for (const auto& set : dataSets)
        {
            // A set without a decay curve has no markers worth keeping and gets no row.
            if (set->getDecayCurve() == nullptr)
                continue;
            int tag = 0;
            float centre = 0.0f;
            const bool isBand = set->getBand (tag, centre);
            // Thirteen fields in the order parseMarkerLine reads them; a change here needs the
            // same change there.
            text << (isBand ? 1 : 0) << "," << set->tag << "," << fixed6 (set->centre)
                 << "," << set->startIndex << "," << fixed6 (set->startLevel)
                 << "," << set->minus10Index << "," << fixed6 (set->minus10Level)
                 << "," << set->minus5Index << "," << fixed6 (set->minus5Level)
                 << "," << set->endIndex << "," << fixed6 (set->endLevel)
                 << "," << set->curveLength << "," << fixed6 (set->noiseLevel) << "\n";
        }
    }
    return vantor::SafeFiles::writeTextAtomically (file, text);
}

bool CImpulseAnalysis::setDecayPoint (DecayPoint point, int index, double level)
{
    {
        const juce::ScopedLock cl (controlLock);
        const juce::ScopedLock rl (resultLock);
        auto* set = current();
        const int n = (int) impulse.size();
        if (n == 0 || set == nullptr || set->getDecayCurve() == nullptr)
            return false;
        // Limited to the impulse, so a marker dragged past either end stays on the first or last
        // sample.
        const int at = juce::jlimit (0, n - 1, index);

        CDecayAnalysis::FollowUp followUp;
        switch (point)
        {
            case DecayPoint::start:       followUp = decay.setStartMarker (level, at, *set); break;
            case DecayPoint::curveLength: followUp = decay.setCurveLength (level, at, *set); break;
            case DecayPoint::minus10:     followUp = decay.setMinus10Marker (level, at, *set); break;
            case DecayPoint::minus5:      followUp = decay.setMinus5Marker (level, at, *set); break;
            case DecayPoint::end:         followUp = decay.setEndMarker (level, at, *set); break;
        }
        // Each marker call returns which derived results depend on the edited set, so an edit in
        // an unrelated band leaves %ALcons and bass ratio alone.
        applyFollowUp (followUp);
        stamp (Result::analysis);
        stamp (Result::bands);
    }
    commandStatesChanged();
    return true;
}

bool CImpulseAnalysis::recomputeDecay (bool allSets)
{
    {
        const juce::ScopedLock cl (controlLock);
        const juce::ScopedLock rl (resultLock);
        if (impulse.empty())
            return false;
        std::vector<CImpulseAnalysisDataSet*> sets;
        if (allSets)
            for (auto& set : dataSets)
                sets.push_back (set.get());
        else if (auto* set = current())
            sets.push_back (set);

        CDecayAnalysis::FollowUp followUp;
        for (auto* set : sets)
        {
            // Drops the old curve and markers, so positions set by hand are lost.
            set->clearDecay();
            decay.analyseDecay (*set);
            // The needs of all sets are gathered and handled once after the loop, when each of the
            // decays they use is up to date.
            followUp.alcons = followUp.alcons || set->isAlconsBand();
            followUp.bassRatio = followUp.bassRatio || set->isBassRatioBand();
        }
        applyFollowUp (followUp);
        stamp (Result::analysis);
        stamp (Result::bands);
    }
    commandStatesChanged();
    return true;
}

bool CImpulseAnalysis::readDecayMarkers (const juce::File& file)
{
    // A few rows of markers; bytes that are not UTF-8 read as Latin-1.
    juce::String content;
    if (! vantor::OutsideText::readFile (file, 16 * 1024 * 1024, content))
        return false;
    juce::StringArray lines;
    lines.addLines (content);   // either line end

    {
        const juce::ScopedLock cl (controlLock);
        const juce::ScopedLock rl (resultLock);
        const int n = (int) impulse.size();
        if (n == 0 || broadband() == nullptr)
            return false;
        // The file may come from a longer impulse, so its indices are limited to this one.
        const auto clampIndex = [n] (int i) { return juce::jlimit (0, n - 1, i); };
        for (const auto& line : lines)
        {
            MarkerLine m;
            // A line that does not parse is skipped and the remaining ones are still applied.
            if (! parseMarkerLine (line, m))
                continue;
            // A band row builds its set when it does not exist yet; a band these filters do not
            // know is skipped.
            auto* set = m.band < 1 ? broadband() : bandSet (m.centre, m.tag);
            if (set == nullptr)
                continue;
            // The markers are placed on a curve, so a set without one is analysed first and the
            // file's values then replace the automatic ones.
            if (set->getDecayCurve() == nullptr)
                decay.analyseDecay (*set);
            // The noise level is passed with the length, as the two are paired in the file. The
            // follow-ups these calls return are not used, because everything derived is computed
            // once after the loop.
            decay.setCurveLength (m.noise, clampIndex (m.length), *set);
            decay.setStartMarker (m.startLevel, clampIndex (m.start), *set);
            decay.setMinus10Marker (m.minus10Level, clampIndex (m.minus10), *set);
            decay.setMinus5Marker (m.minus5Level, clampIndex (m.minus5), *set);
            decay.setEndMarker (m.endLevel, clampIndex (m.end), *set);
        }
        computeAlconsAndBassRatio();
    }
    commandStatesChanged();
    return true;
}

//============================================================================== IDeviceListener
// Driver thread.
void CImpulseAnalysis::audioBlockReceived (const juce::String& deviceName, const float* const* channels, int numChannels,
                                           int numSamples, float rate, int)
{
    // Takes no lock: capture holds controlLock while it waits for these very blocks, so locking
    // here would stop them from arriving. setDevices refuses to swap the object while that thread
    // runs.
    captureInput->receiveBlock (deviceName, channels, numChannels, numSamples, rate);
}

void CImpulseAnalysis::getRequiredChannels (juce::BigInteger& channels)
{
    captureInput->addRequiredChannels (channels);
}

void CImpulseAnalysis::activeChannelsChanged (const juce::String& deviceName, juce::BigInteger activeInputs)
{
    // DBG produces output in debug builds only; the mask is printed in binary, with channel 0 as
    // the rightmost digit.
    DBG ("ImpulseAnalysis on device " + deviceName + " channels " + activeInputs.toString (2));
    captureInput->activeChannelsChanged (deviceName, activeInputs);
}
