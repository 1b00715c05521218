// Requests on one measurement, the default averaging, delays and the signal generator.

#include "CAPIClientVantor.h"

#include "api/ApiKindCodes.h"
#include "api/ApiRequestValues.h"
#include "api/wire/ApiWire.h"
#include "data/CDataMgr.h"
#include "data/CMeasurementAvg.h"
#include "data/CMeasurementLive.h"
#include "dsp/CDataWindow.h"
#include "dsp/IAverage.h"
#include "commands/CCommandAveraging.h"
#include "commands/CCommandDelay.h"
#include "commands/CCommandDelayFinder.h"
#include "commands/CCommandDelayTrack.h"
#include "commands/CCommandSession.h"
#include "commands/CCommandSignalGenerator.h"
#include "commands/CommandManager.h"

#include <cmath>

namespace
{
juce::String twoDecimals (double value)
{
    return juce::String::formatted ("%.2f", value);
}

/** General notation with at most six significant digits ("12.5", "0.001", "1e+07"). */
juce::String generalNotation (double value)
{
    return juce::String::formatted ("%g", value);
}

juce::String flag (bool on)
{
    return on ? "1" : "0";
}

// Starts or stops every listed measurement with one command. The conditional below picks which of
// the two members is set to true; the other keeps its default.
bool executeSession (const juce::StringArray& ids, bool start)
{
    CCommandSession session;
    session.measurementIds = ids;
    (start ? session.start : session.stop) = true;
    return getCommandManager().execute (&session);
}

/** The averaging object of a wire code: none for 0, the factory's for 1..17. */
std::unique_ptr<IAverage> averagingOfCode (int code)
{
    // Wire codes run one ahead of the factory's indices, because 0 is taken by "none": code 1 asks
    // for createAverage (0), code 17 for createAverage (16). The range is not checked here, so the
    // caller must do it, as setDefaultAveraging() does.
    return code == 0 ? nullptr : createAverage (code - 1);
}
}

//==============================================================================
int CAPIClientVantor::startOrStop (bool start, const juce::StringPairArray& request, juce::StringPairArray& reply)
{
    // Filled under the lock and used after it: the measurement pointer must not be needed once the
    // lock is released, so only ids, name and type code leave the block.
    juce::StringArray ids;
    juce::String name;
    int typeCode = 0;
    auto* manager = CDataMgr::getInstance();
    {
        const juce::ScopedLock sl (manager->getLock());
        juce::String groupName;
        const auto* measurement = findRequestedMeasurement (request, groupName);
        if (measurement == nullptr)
            return ApiWire::badRequest;
        getRequestValue (request, "Meas", name);
        ids = getMeasurementIds (*measurement, groupName, true);
        typeCode = measurementTypeCode (measurement->getKind());
    }

    // The manager follows the generator engine's on and off.
    if (! manager->isGeneratorRunning() && manager->anyUsesGeneratorSource (ids))
        return ApiWire::generatorOff;

    // The manager's lock is not held here: a start may ask the user about an open device first.
    if (! executeSession (ids, start) && start)
        return ApiWire::commandFailed;

    // A stop gets here even when its command reports failure; only a failed start ends with
    // commandFailed.
    reply.set ("Meas", name);
    reply.set ("Type", juce::String (typeCode));
    return ApiWire::success;
}

// Answers through the status alone: generatorOff when one of the measurement's ids uses the
// generator as its source, success when none does. Unlike startOrStop(), it does not look at
// whether the generator is running now.
int CAPIClientVantor::getGeneratorNeed (const juce::StringPairArray& request)
{
    juce::String groupName, name;
    auto* manager = CDataMgr::getInstance();
    const juce::ScopedLock sl (manager->getLock());
    const auto* group = getRequestValue (request, "Group", groupName) ? manager->findGroup (groupName) : nullptr;
    // Meas is searched only inside the named group, so a missing or unknown Group ends in
    // badRequest just like an unknown Meas.
    const auto* measurement = group != nullptr && getRequestValue (request, "Meas", name) ? group->findMeasurementByName (name) : nullptr;
    if (measurement == nullptr)
        return ApiWire::badRequest;

    return manager->anyUsesGeneratorSource (getMeasurementIds (*measurement, groupName, false)) ? ApiWire::generatorOff
                                                                                                 : ApiWire::success;
}

int CAPIClientVantor::getMeasurementInfo (const juce::StringPairArray& request, juce::StringPairArray& reply)
{
    auto* manager = CDataMgr::getInstance();
    // Held until the return, because the reply is read from the measurement itself, field by
    // field, through raw pointers.
    const juce::ScopedLock sl (manager->getLock());
    juce::String groupName;
    auto* measurement = findRequestedMeasurement (request, groupName);
    auto* live = dynamic_cast<CMeasurementLive*> (measurement);
    auto* average = dynamic_cast<CMeasurementAvg*> (measurement);
    // Kind and class must agree: a live kind needs the live cast, any other kind needs the average
    // cast. Null is tested first, since getKind() is called in the same condition; the casts above
    // simply pass a null on.
    if (measurement == nullptr || (CMeasurement::isLiveKind (measurement->getKind()) ? live == nullptr : average == nullptr))
        return ApiWire::badRequest;

    const auto kind = measurement->getKind();
    reply.set ("State", flag (measurement->isRunning()));
    reply.set ("Group", groupName);
    reply.set ("Meas", measurement->getName());
    reply.set ("Type", juce::String (measurementTypeCode (kind)));
    reply.set ("Colour", measurement->getColour().toString());

    // Which keys the reply holds depends on the kind, so a client cannot count on CalOffset and
    // Band being there.
    if (CMeasurement::isSpectrumFamily (kind))
    {
        reply.set ("CalOffset", twoDecimals (measurement->getCalibrationOffset()));
        reply.set ("Band", juce::String (bandingKindCode (measurement->getBandingIndex())));
    }

    if (live != nullptr)
    {
        const auto averagingKind = live->getAveragingMenuId();
        reply.set ("FFT", juce::String (live->getFFTSize()));
        // Menu ids up to 18 are translated by averagingKindCode(); anything above, such as 19, is
        // sent as -1.
        reply.set ("Avg", juce::String (averagingKind > 18 ? -1 : averagingKindCode (averagingKind)));
        reply.set ("Window", windowTypeName (live->getWindowType()));
        reply.set ("SR", juce::String (live->getSourceSampleRate()));
        reply.set ("BD", juce::String (live->getSourceBitDepth()));
        reply.set ("DevMea", live->getMeasurementDeviceName());
        reply.set ("ChMea", live->getMeasurementChannelName());

        if (kind == CMeasurement::transferFunction)
        {
            reply.set ("DevRef", live->getReferenceDeviceName());
            reply.set ("ChRef", live->getReferenceChannelName());
            reply.set ("Delay", twoDecimals (live->getDelay()));
            reply.set ("Track", flag (live->isDelayTracking()));
            reply.set ("MagThresh", twoDecimals (live->getMagnitudeThreshold()));
            // The flag the measurement keeps is the non-polar one.
            reply.set ("AvgForm", live->isMagAvgPolar() ? "3" : "4");
            // The argument chooses the curve: true reads the magnitude's smoothing, false the
            // phase's.
            reply.set ("SmoothMag", juce::String (smoothingKindCode (live->getSmoothingMenuId (true))));
            reply.set ("SmoothPhs", juce::String (smoothingKindCode (live->getSmoothingMenuId (false))));
            reply.set ("Inverted", flag (live->isInverted()));
        }
    }

    if (average != nullptr)
    {
        // Fetched once, so that Members and Num describe the same list.
        const auto contributors = average->getContributors();
        reply.set ("Members", joinQuotedList (contributors));
        reply.set ("Running", joinQuotedList (average->getRunningContributors()));
        reply.set ("Num", juce::String (contributors.size()));
        // AvgForm is shared with transfer functions, and the values do not overlap: a spectrum
        // average sends 1, or 2 when averaging as power, while a transfer function sends 3 or 4.
        // The other averages send CohWeight instead.
        if (kind == CMeasurement::spectrumAverage)
            reply.set ("AvgForm", average->isAvgAsPower() ? "2" : "1");
        else
            reply.set ("CohWeight", flag (average->isCoherenceWeighted()));
    }
    return ApiWire::success;
}

int CAPIClientVantor::setDefaultAveraging (const juce::StringPairArray& request, juce::StringPairArray& reply)
{
    int type = -1, code = -1;
    // Each range test runs only after its value has been parsed. The bounds on Avg keep
    // averagingOfCode() within the codes it can translate.
    if (! getRequestInt (request, "Type", type) || (type != 0 && type != 1)
        || ! getRequestInt (request, "Avg", code) || code < 0 || code > 17)
        return ApiWire::badRequest;

    CCommandAveraging command;
    // Type chooses the target and Avg the averaging: Type 1 with Avg 3 hands createAverage (2) to
    // "AllResponse". With Avg 0 the command receives a null averaging.
    command.set (averagingOfCode (code), type == 0 ? "AllSpectrum" : "AllResponse");
    getCommandManager().execute (&command);   // answered 0 whatever it reports

    juce::String name;
    // Meas is only echoed here; no measurement is looked up, and a request without it is still
    // served.
    getRequestValue (request, "Meas", name);
    reply.set ("Type", juce::String (type));
    reply.set ("Meas", name);
    reply.set ("Avg", juce::String (code));
    return ApiWire::success;
}

//==============================================================================
int CAPIClientVantor::setDelay (const juce::StringPairArray& request, juce::StringPairArray& reply)
{
    juce::String id, name;
    {
        // Only the id leaves the lock. It stays empty when no measurement matches, which the check
        // below turns into badRequest together with a bad delay.
        const juce::ScopedLock sl (CDataMgr::getInstance()->getLock());
        juce::String groupName;
        if (const auto* measurement = findRequestedMeasurement (request, groupName))
            id = measurement->getId();
    }
    float delay = 0.0f;
    // A NaN or an infinity is refused even if it parses as a float, so the command only ever gets
    // a finite delay.
    if (id.isEmpty() || ! getRequestFloat (request, "Delay", delay) || ! std::isfinite (delay))
        return ApiWire::badRequest;

    CCommandDelay command;
    command.set (id, delay);
    // The result is not looked at: success means that the request was well formed, and the Delay
    // sent back is the requested value, not one read from the measurement. It is rounded to six
    // digits, so 12.34567 comes back as "12.3457".
    getCommandManager().execute (&command);

    getRequestValue (request, "Meas", name);
    reply.set ("Meas", name);
    reply.set ("Delay", generalNotation (delay));
    return ApiWire::success;
}

// Works in steps: look up the id, start the measurement if asked, make sure it runs, run the
// finder, then apply the delay and stop if asked. The manager's lock is taken only for the two
// lookups, never while a command executes.
int CAPIClientVantor::findDelay (const juce::StringPairArray& request, juce::StringPairArray& reply)
{
    // The bits of Auto add up: 7 starts, finds, applies and stops; 6 does the same but leaves the
    // measurement running; 0 only finds the delay on a measurement that runs already.
    enum AutoBits { stopAfterwards = 1, startFirst = 2, applyFound = 4 };

    juce::String id, name;
    bool running = false;
    auto* manager = CDataMgr::getInstance();
    {
        const juce::ScopedLock sl (manager->getLock());
        juce::String groupName;
        if (auto* measurement = findRequestedMeasurement (request, groupName))
        {
            id = measurement->getId();
            running = measurement->isRunning();
        }
    }
    if (id.isEmpty())
        return ApiWire::badRequest;
    getRequestValue (request, "Meas", name);

    int bits = 0;
    getRequestInt (request, "Auto", bits);
    // startFirst has no effect on a measurement that is running already.
    if (! running && (bits & startFirst) != 0 && ! executeSession ({ id }, true))
        return ApiWire::notRunning;

    {
        // Looked up afresh by id, because the lock was free in between and the measurement may
        // have been removed or stopped. This is also where a stopped measurement is turned away
        // when startFirst was not set.
        const juce::ScopedLock sl (manager->getLock());
        const auto* group = manager->findGroupOfMeasurement (id);
        auto* measurement = group != nullptr ? group->findMeasurementById (id) : nullptr;
        if (measurement == nullptr || ! measurement->isRunning())
            return ApiWire::notRunning;
    }

    CCommandDelayFinder finder;
    finder.setMeasurement (id, true, nullptr);
    // When the finder fails, the status is still success but the reply has neither Meas nor Delay;
    // the missing keys are what tells the client.
    if (getCommandManager().execute (&finder))
    {
        if ((bits & applyFound) != 0)
        {
            CCommandDelay apply;
            apply.set (id, finder.foundDelay);
            getCommandManager().execute (&apply);
        }
        reply.set ("Meas", name);
        reply.set ("Delay", generalNotation (finder.foundDelay));
    }

    // Done whether or not a delay was found, and also to a measurement that was running before the
    // request came.
    if ((bits & stopAfterwards) != 0)
        executeSession ({ id }, false);
    return ApiWire::success;
}

// One request can switch several measurements: getMeasurementIds() turns the requested one into a
// list of ids, and a single command covers them all. The list stays empty when nothing matches,
// which is refused below.
int CAPIClientVantor::setDelayTracking (const juce::StringPairArray& request, juce::StringPairArray& reply)
{
    juce::StringArray ids;
    {
        const juce::ScopedLock sl (CDataMgr::getInstance()->getLock());
        juce::String groupName;
        if (const auto* measurement = findRequestedMeasurement (request, groupName))
            ids = getMeasurementIds (*measurement, groupName, false);
    }
    int track = -1;
    if (ids.isEmpty() || ! getRequestInt (request, "Track", track) || (track != 0 && track != 1))
        return ApiWire::badRequest;

    CCommandDelayTrack command;
    command.setForMeasurements (track == 1, ids);
    getCommandManager().execute (&command);

    juce::String name;
    getRequestValue (request, "Meas", name);
    reply.set ("Meas", name);
    reply.set ("Track", juce::String (track));
    return ApiWire::success;
}

//==============================================================================
int CAPIClientVantor::switchGenerator (bool on)
{
    CCommandSignalGenerator command;
    // CCommandSignalGenerator does different jobs, and one flag selects which: switchOnOff here,
    // setLevel in setGeneratorGain(), queryState in getGeneratorState(). The on member gives the
    // direction.
    command.switchOnOff = true;
    command.on = on;
    return getCommandManager().execute (&command) ? ApiWire::success : ApiWire::notServed;
}

int CAPIClientVantor::setGeneratorGain (const juce::StringPairArray& request, juce::StringPairArray& reply)
{
    juce::String text;
    if (! getRequestValue (request, "Gain", text))
        return ApiWire::badRequest;
    // A whole number of dB ("-12", also "-12.0"); anything else is refused rather than read as
    // 0 dB, which would be full scale.
    const auto trimmed = text.trim();
    // The part before the point must be digits with an optional sign, the part after it only
    // zeros. "-12.0" splits into "-12" and "0" and passes; "-12.5" fails on the "5", and ".0"
    // fails for want of digits. Without a point the second part is empty, which passes.
    const auto whole = trimmed.upToFirstOccurrenceOf (".", false, false);
    const auto digits = whole.startsWithChar ('-') || whole.startsWithChar ('+') ? whole.substring (1) : whole;
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789")
        || ! trimmed.fromFirstOccurrenceOf (".", false, false).containsOnly ("0"))
        return ApiWire::badRequest;
    const auto gainDb = readRequestInteger (trimmed);
    if (gainDb > 0)
        return ApiWire::badRequest;

    // Decibels to linear amplitude: 0 dB gives 1.0, -20 dB gives 0.1. A gain as low as -1000 dB
    // becomes 0 as a float, and the range test below refuses it.
    const auto amplitude = (float) std::pow (10.0, gainDb / 20.0);
    CCommandSignalGenerator command;
    command.setLevel = true;
    command.level = amplitude;
    if (! (amplitude > 0.0f && amplitude <= 1.0f) || ! getCommandManager().execute (&command))
        return ApiWire::badRequest;

    // Echoed as the client wrote it, so "-12.0" is not shortened to "-12".
    reply.set ("Gain", text);
    return ApiWire::success;
}

int CAPIClientVantor::getGeneratorState (juce::StringPairArray& reply)
{
    CCommandSignalGenerator command;
    command.queryState = true;
    // The command doubles as the answer: executing it with queryState set fills in the members
    // read below.
    if (! getCommandManager().execute (&command))
        return ApiWire::notServed;

    reply.set ("State", flag (command.running));
    // The inverse of the conversion in setGeneratorGain(). The floor keeps the logarithm finite: a
    // level of 0 is reported as -240 dB instead of minus infinity.
    reply.set ("Gain", generalNotation (20.0 * std::log10 ((double) juce::jmax (command.level, 1.0e-12f))));
    reply.set ("Noise", command.generatorName);
    reply.set ("DevOut", command.destinationName);
    reply.set ("ChOut1", command.firstChannelName);
    reply.set ("ChOut2", command.secondChannelName);
    return ApiWire::success;
}
