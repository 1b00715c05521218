// CDataMgr: the analysis settings. A setting travels from the global value (and its
// configuration key) to every tab's default, from there to the members that follow the tab,
// and for module settings straight into the running modules; stored traces take the display
// settings (banding, smoothing, coherence blanking) directly. Also the weighting comparison.

#include "data/CDataMgr.h"

#include "app/ChangeMessageHub.h"
#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/Numbers.h"
#include "data/IRemoteMeasurement.h"
#include "data/SettingCopies.h"
#include "traces/CTraceResponse.h"
#include "traces/CTraceSpectrum.h"

namespace
{
namespace ResponseKeys = ConfigKeys::SettingsResp;
namespace SpectrumKeys = ConfigKeys::SettingsSpec;
namespace Delay = ConfigKeys::DelaySettings;

// These numbers select which of a tab's per-family defaults is meant. They are not measurement
// kinds; familyOf() does the translation.
constexpr int spectrumFamily = 0;
constexpr int responseFamily = 1;

using Groups = std::vector<std::unique_ptr<MeasurementGroup>>;

/** What a setter's target text names, resolved in the order the setters accept them. */
struct Target
{
    // The kind says which fields may be used: tab fills group, measurement adds member, and trace
    // fills group, member and heldTrace. The three keywords fill none of them. With nothing, group
    // may still be set after a lookup that failed halfway, so the kind has to be tested first.
    enum Kind { nothing, allSpectrum, allResponse, allSessions, tab, measurement, trace };

    Kind kind = nothing;
    MeasurementGroup* group = nullptr;
    CMeasurement* member = nullptr;   // the measurement, or the one holding the trace
    // Shared ownership keeps the trace alive while a setter works on it, even if its measurement
    // lets go.
    std::shared_ptr<ITrace> heldTrace;
};

// The first match wins: keywords in any case, then a tab id, then a measurement id, and a trace id
// only if tracesToo is set. Group and member are plain pointers into the manager, so the setters
// take its lock before they call this and keep it while they use the result.
Target resolveTarget (const CDataMgr& manager, const juce::String& text, bool tracesToo)
{
    Target target;
    if (text.equalsIgnoreCase ("AllSpectrum"))
        target.kind = Target::allSpectrum;
    else if (text.equalsIgnoreCase ("AllResponse"))
        target.kind = Target::allResponse;
    else if (text.equalsIgnoreCase ("AllSessions"))
        target.kind = Target::allSessions;
    else if ((target.group = manager.findGroupByIdString (text)) != nullptr)
        target.kind = Target::tab;
    else if ((target.group = manager.findGroupOfMeasurement (text)) != nullptr)
    {
        // The group was found by its list of ids; should the member lookup still give null, the
        // target counts as nothing rather than as a measurement without a member.
        target.member = target.group->findMeasurementById (text);
        target.kind = target.member != nullptr ? Target::measurement : Target::nothing;
    }
    else if (tracesToo && (target.group = manager.findGroupOfTrace (text)) != nullptr)
    {
        // findGroupOfTrace() names only the tab. The holding member is searched for as well
        // because a setter that changes the trace also clears that member's follow bits.
        const auto& members = target.group->getMeasurementList();
        for (int i = 0; auto* m = members.getMeasurement (i); ++i)
            if (auto held = m->findTrace (text))
            {
                target.member = m;
                target.heldTrace = std::move (held);
                target.kind = Target::trace;
                break;
            }
    }
    return target;
}

/** Every member of every tab, tabs in tab order, members in position order. */
template <typename Action>
void forEachMember (const Groups& groups, Action&& action)
{
    // The inner loop ends at the first position without a measurement. It walks by position, so an
    // action may change a member's settings but must not add or remove members.
    for (const auto& group : groups)
    {
        const auto& members = group->getMeasurementList();
        for (int i = 0; auto* measurement = members.getMeasurement (i); ++i)
            action (*measurement);
    }
}

/** The member as a live measurement of that kind (0 or 1); null otherwise. */
CMeasurementLive* liveOfKind (CMeasurement& measurement, int kind)
{
    return measurement.getKind() == kind ? dynamic_cast<CMeasurementLive*> (&measurement) : nullptr;
}

/** Every live transfer function (remote-fed ones included). */
template <typename Action>
void forEachLiveResponse (const Groups& groups, Action&& action)
{
    forEachMember (groups, [&action] (CMeasurement& m)
    {
        if (auto* live = liveOfKind (m, CMeasurement::transferFunction))
            action (*live);
    });
}

/** The module of every live transfer function that has one; the module's setters take its
    own lock inside the measurement's. */
template <typename Action>
void forEachResponseModule (const Groups& groups, Action&& action)
{
    forEachLiveResponse (groups, [&action] (CMeasurementLive& live)
    {
        // A live transfer function that has never been prepared has no module; the cast of its
        // null pointer gives null and it is skipped. It picks up the current live impulse settings
        // later, in createResponseModule().
        if (auto* module = dynamic_cast<CMathModuleResponse*> (live.getMathModule()))
            action (*module);
    });
}

void announce (int kind, const juce::String& key, const juce::String& value)
{
    CChangeMsg message (kind);
    message.setValue (key, value);
    ChangeMessageHub::getInstance()->sendChangeMessage (message);
}

// The empty value names no particular measurement. setDelay() and setDelayTracking() send the id
// instead.
void announceMeasurements() { announce (CChangeMsg::kindMeasurement, "Meas", {}); }

void writeKey (const char* section, const char* key, const juce::String& text)
{
    ConfigStore::getInstance()->setValue ({ section }, key, text);
}

/** "%.2f" with a dot, whatever the locale. */
void writeFloat (const char* section, const char* key, float value)
{
    ConfigStore::getInstance()->setFloat ({ section }, key, value);
}

juce::String flagText (bool on) { return on ? "1" : "0"; }

int familyOf (int measurementKind) { return CMeasurement::isSpectrumFamily (measurementKind) ? spectrumFamily : responseFamily; }

// Each side receives a copy of its own, so no two owners share one smoothing object and the caller
// keeps the one it passed.
void giveSmoothing (CTraceResponse& trace, const ISmoothing* smoothing, bool magnitude, bool phase)
{
    if (magnitude)
        trace.setMagnitudeSmoothing (copyOf (smoothing));
    if (phase)
        trace.setPhaseSmoothing (copyOf (smoothing));
}

/** The live member of that id takes its tab's value and follows the tab again; {"Meas": ""}
    is sent for any id that is not empty, found or not. */
template <typename TakeTabValue>
void revertLiveMember (const CDataMgr& manager, const juce::String& measurementId, int followsBit, TakeTabValue&& takeTabValue)
{
    if (measurementId.isEmpty())
        return;
    const auto resolved = resolveTarget (manager, measurementId, false);
    // The cast leaves out averages, which therefore take no tab value here and get no follow bit.
    if (auto* live = resolved.kind == Target::measurement ? dynamic_cast<CMeasurementLive*> (resolved.member) : nullptr)
    {
        takeTabValue (*live, *resolved.group);
        live->setFollowsGlobal (followsBit, true);
    }
    announceMeasurements();
}

/** A transfer-function trace (kinds 2 and 8) as such; null for any other. */
CTraceResponse* asResponseTrace (ITrace& trace)
{
    return ITrace::isResponseFamily (trace.getKind()) ? dynamic_cast<CTraceResponse*> (&trace) : nullptr;
}
}

//==============================================================================
MeasurementGroup* CDataMgr::findGroupByIdString (const juce::String& idText) const
{
    // Tab ids must match exactly, including case, whereas the measurement lookup below ignores
    // case.
    const juce::ScopedLock sl (lock);
    for (const auto& group : groups)
        if (group->getIdString() == idText)
            return group.get();
    return nullptr;
}

MeasurementGroup* CDataMgr::findGroupOfMeasurement (const juce::String& measurementId) const
{
    if (measurementId.isEmpty())
        return nullptr;
    // The pointer outlives this lock, so callers that use the group hold the manager's lock around
    // the whole operation.
    const juce::ScopedLock sl (lock);
    for (const auto& group : groups)
        if (group->getMeasurementIds().contains (measurementId, true))
            return group.get();
    return nullptr;
}

MeasurementGroup* CDataMgr::findGroupOfTrace (const juce::String& traceId) const
{
    if (traceId.isEmpty())
        return nullptr;
    const juce::ScopedLock sl (lock);
    for (const auto& group : groups)
        if (group->findTrace (traceId) != nullptr)
            return group.get();
    return nullptr;
}

//==============================================================================
bool CDataMgr::setFFTSize (int size, const juce::String& target)
{
    // For the two family keywords the result tells whether a following member was there, not
    // whether the size was stored: with no follower the setting, the key and the tab defaults
    // still change and false comes back. Tab and trace targets are refused.
    const juce::ScopedLock sl (lock);
    const auto resolved = resolveTarget (*this, target, false);
    switch (resolved.kind)
    {
        case Target::allSessions:
        {
            // Both results go into variables first, so the second call runs even when the first
            // one fails. Size 1 shows this: the spectra refuse it, the transfer functions still
            // take it, and the joint result is false.
            const bool spectra = setFFTSize (size, "AllSpectrum");
            const bool responses = setFFTSize (size, "AllResponse");
            return spectra && responses;
        }

        case Target::allSpectrum:
            // The multi-time window is for transfer functions; spectra refuse it, so it must
            // not become the stored spectrum size either.
            if (size == 1)
                return false;
            settings.spectrumFFTSize = size;
            writeKey (SpectrumKeys::section, SpectrumKeys::fft, juce::String (size));
            return propagateFFTSize (spectrumFamily, size);

        case Target::allResponse:
            settings.responseFFTSize = size;
            writeKey (ResponseKeys::section, ResponseKeys::fft, juce::String (size));
            return propagateFFTSize (responseFamily, size);

        case Target::measurement:
        {
            // An average is no live measurement, so the cast gives null and the request is
            // refused, as it is for a spectrum asked to use the multi-time window.
            auto* live = dynamic_cast<CMeasurementLive*> (resolved.member);
            if (live == nullptr || (size == 1 && live->getKind() == CMeasurement::spectrum))
                return false;
            // With the size unchanged the measurement keeps its place in the averages.
            if (live->getFFTSize() != size)
            {
                // An average only combines members of one FFT size.
                removeFromAverages (live->getId());
                live->setFFTSize (size);
            }
            // Choosing a size by hand ends the following even if it equals the tab's, so the next
            // global change passes this measurement by.
            live->setFollowsGlobal (CMeasurement::followsFFTSize, false);
            announceMeasurements();
            return true;
        }

        case Target::nothing:
        case Target::tab:
        case Target::trace:
            break;
    }
    return false;
}

// Gives the size to the members that still follow their tab and to each tab as its default.
// Members with a size of their own keep it.
bool CDataMgr::propagateFFTSize (int family, int size)
{
    const int kind = family == spectrumFamily ? CMeasurement::spectrum : CMeasurement::transferFunction;
    bool counted = false;
    for (const auto& group : groups)
    {
        const auto& members = group->getMeasurementList();
        for (int i = 0; auto* measurement = members.getMeasurement (i); ++i)
            if (auto* live = liveOfKind (*measurement, kind); live != nullptr && live->followsGlobal (CMeasurement::followsFFTSize))
            {
                // Counted before the sizes are compared: a follower that already has the size
                // makes the result true, though nothing is set on it.
                counted = true;
                if (live->getFFTSize() != size)
                    live->setFFTSize (size);
            }
        // Done for tabs without followers too, since this default is what revertFFTSize() hands
        // out later.
        group->setFFTSize (family, size);
    }
    if (counted)
        announceMeasurements();
    return counted;
}

void CDataMgr::revertFFTSize (const juce::String& measurementId)
{
    const juce::ScopedLock sl (lock);
    revertLiveMember (*this, measurementId, CMeasurement::followsFFTSize, [] (CMeasurementLive& live, MeasurementGroup& group)
    {
        // The value comes from the tab's default for the member's family, not straight from the
        // global setting.
        live.setFFTSize (group.getFFTSize (familyOf (live.getKind())));
    });
}

//==============================================================================
bool CDataMgr::setAveraging (const IAverage* averaging, const juce::String& target)
{
    const juce::ScopedLock sl (lock);
    // AllSessions and tab ids resolve here but match neither branch, so they change nothing and
    // return false.
    const auto resolved = resolveTarget (*this, target, false);
    bool changed = false;
    if (resolved.kind == Target::allSpectrum || resolved.kind == Target::allResponse)
    {
        const bool spectra = resolved.kind == Target::allSpectrum;
        auto& global = spectra ? spectrumAveraging : responseAveraging;
        // The global value is a copy, as the caller keeps what it passed, and each tab then gets a
        // copy of that copy. Without an averaging the key receives 1.
        global = copyOf (averaging);
        writeKey (spectra ? SpectrumKeys::section : ResponseKeys::section, spectra ? SpectrumKeys::avg : ResponseKeys::avg,
                  juce::String (global != nullptr ? global->getMenuId() : 1));
        for (auto& group : groups)
            group->setAveraging (spectra ? spectrumFamily : responseFamily, copyOf (global));
        changed = true;
    }
    else if (resolved.kind == Target::measurement)
    {
        // Averages (kinds 2 and 3) have no averaging of their own.
        if (auto* live = dynamic_cast<CMeasurementLive*> (resolved.member))
        {
            live->setAveraging (copyOf (averaging));
            // From here on the measurement keeps its own averaging, until revertAveraging() sets
            // this bit again.
            live->setFollowsGlobal (CMeasurement::followsAveraging, false);
            changed = true;
        }
    }

    if (changed)
        announceMeasurements();
    return changed;
}

void CDataMgr::revertAveraging (const juce::String& measurementId)
{
    const juce::ScopedLock sl (lock);
    revertLiveMember (*this, measurementId, CMeasurement::followsAveraging, [] (CMeasurementLive& live, MeasurementGroup& group)
    {
        live.setAveraging (group.copyAveraging (familyOf (live.getKind())));
    });
}

// Takes over the given averaging and changes one tab's spectrum default. The global averaging and
// its configuration key stay as they are.
bool CDataMgr::setGroupAveraging (const juce::String& groupName, std::unique_ptr<IAverage> averaging)
{
    const juce::ScopedLock sl (lock);
    auto* group = findGroupByName (groupName);
    if (group == nullptr)
        return false;
    group->setAveraging (spectrumFamily, std::move (averaging));
    announceMeasurements();
    return true;
}

bool CDataMgr::resetAverages (const juce::String& target)
{
    if (target.isEmpty())
        return false;
    const juce::ScopedLock sl (lock);

    // Only the exact keyword means every tab; any other text is a measurement id.
    const bool everyTab = target == "AllSessions";
    // An unknown id gives null here; no group equals null, so the loop skips all of them and the
    // result is false. A keyword in another case, such as "allsessions", ends the same way unless
    // a measurement has that id.
    auto* single = everyTab ? nullptr : findGroupOfMeasurement (target);
    bool reset = false;
    for (const auto& group : groups)
    {
        if (! everyTab && group.get() != single)
            continue;
        const auto& members = group->getMeasurementList();
        for (int i = 0; auto* measurement = members.getMeasurement (i); ++i)
        {
            auto* live = dynamic_cast<CMeasurementLive*> (measurement);
            // Averages are passed over, and with a single target so are all its neighbours in the
            // tab.
            if (live == nullptr || ! CMeasurement::isLiveKind (live->getKind())
                || (! everyTab && ! live->getId().equalsIgnoreCase (target)))
                continue;

            // A remote-fed measurement's averages live on its server.
            if (auto* remote = dynamic_cast<IRemoteMeasurement*> (live); remote != nullptr && live->isRemoteFed())
                reset = remote->resetRemoteAverages() || reset;
            else if (auto* module = live->getMathModule())
            {
                module->reset();
                reset = true;
            }
            // The one measurement meant has been dealt with, so the search ends here with its own
            // result.
            if (! everyTab)
                return reset;
        }
    }
    return reset;
}

bool CDataMgr::setWindow (int windowType, const juce::String& target)
{
    const juce::ScopedLock sl (lock);
    const auto resolved = resolveTarget (*this, target, false);
    // AllSessions sets both flags, so one walk over the members serves both families. Averages are
    // left out of that walk by the cast to a live measurement.
    const bool spectra = resolved.kind == Target::allSpectrum || resolved.kind == Target::allSessions;
    const bool responses = resolved.kind == Target::allResponse || resolved.kind == Target::allSessions;

    if (spectra)
    {
        settings.spectrumWindow = windowType;
        writeKey (SpectrumKeys::section, SpectrumKeys::window, juce::String (windowType));
    }
    if (responses)
    {
        settings.responseWindow = windowType;
        writeKey (ResponseKeys::section, ResponseKeys::window, juce::String (windowType));
    }
    if (spectra || responses)
    {
        // The window is no tab setting: it reaches every live member of the family.
        forEachMember (groups, [&] (CMeasurement& m)
        {
            const bool spectrum = CMeasurement::isSpectrumFamily (m.getKind());
            if (auto* live = dynamic_cast<CMeasurementLive*> (&m); live != nullptr && (spectrum ? spectra : responses))
                live->setWindowType (windowType);
        });
        return true;
    }

    // There is no follow bit for the window, so one chosen here lasts only until the next change
    // for the whole family.
    if (auto* live = resolved.kind == Target::measurement ? dynamic_cast<CMeasurementLive*> (resolved.member) : nullptr)
    {
        live->setWindowType (windowType);
        return true;
    }
    return false;
}

// Takes over the banding, or clears it when given null. The order counts: the global banding is
// settled first, and the key, the tabs and the stored spectra are then served from it, each holder
// with a copy of its own.
bool CDataMgr::setBandingScale (int index, std::unique_ptr<IBanding> banding)
{
    const juce::ScopedLock sl (lock);
    if (banding != nullptr)
    {
        // The choices are built for the global rate once one is set; before that (or for an
        // index that has no choice) the given banding is the one there is.
        const auto* choice = getBandingChoice (banding->getMenuId());
        spectrumBanding = choice != nullptr ? choice->clone() : std::move (banding);
    }
    else
    {
        spectrumBanding.reset();
    }

    // Without a banding the key receives 1. The key holds the banding's menu id, whereas the
    // setting below holds the index the caller gave; the two are not interchangeable.
    writeKey (SpectrumKeys::section, SpectrumKeys::scale, juce::String (spectrumBanding != nullptr ? spectrumBanding->getMenuId() : 1));
    settings.spectrumBandingIndex = index;
    publishedBandingIndex.store (index);

    for (auto& group : groups)
        group->setBanding (copyOf (spectrumBanding));
    // The stored traces are a list apart from the tabs, so the loop above does not reach them.
    // Transfer-function traces in the list are left alone.
    for (const auto& trace : storedTraces)
        if (auto* spectrum = ITrace::isSpectrumFamily (trace->getKind()) ? dynamic_cast<CTraceSpectrum*> (trace.get()) : nullptr)
            spectrum->setBanding (copyOf (spectrumBanding));

    announce (CChangeMsg::kindAppearance, "Meas", {});
    return true;
}

//==============================================================================
bool CDataMgr::setSmoothing (const ISmoothing* smoothing, bool magnitude, bool phase, const juce::String& target)
{
    // With neither side chosen there is nothing to set, so no target is resolved and no message
    // goes out.
    if (! magnitude && ! phase)
        return false;
    const juce::ScopedLock sl (lock);
    const auto resolved = resolveTarget (*this, target, true);
    // Only the sides being set lose their bit: a measurement given its own magnitude smoothing
    // goes on following the tab for phase.
    const auto clearBits = [magnitude, phase] (CMeasurement& m)
    {
        if (magnitude)
            m.setFollowsGlobal (CMeasurement::followsMagnitudeSmoothing, false);
        if (phase)
            m.setFollowsGlobal (CMeasurement::followsPhaseSmoothing, false);
    };

    bool changed = false;
    switch (resolved.kind)
    {
        case Target::allResponse:
            // One pass for each side. With magnitude true and phase false the second pass is
            // skipped, so the global phase smoothing, its key and the tab defaults for phase stay
            // as they are.
            for (const bool side : { true, false })
            {
                if (! (side ? magnitude : phase))
                    continue;
                auto& global = side ? magnitudeSmoothing : phaseSmoothing;
                global = copyOf (smoothing);
                writeKey (ResponseKeys::section, side ? ResponseKeys::smoothMag : ResponseKeys::smoothPhase,
                          juce::String (global != nullptr ? global->getMenuId() : 1));
                for (auto& group : groups)
                    group->setSmoothing (side, copyOf (global));
            }
            // Goes over the stored traces once, after both passes, because giveSmoothing() sorts
            // out the sides itself.
            for (const auto& trace : storedTraces)
                if (auto* response = asResponseTrace (*trace))
                    giveSmoothing (*response, smoothing, magnitude, phase);
            changed = true;
            break;

        case Target::tab:
            // Changes the defaults of this tab only; the global smoothing and the keys are not
            // written.
            if (magnitude)
                resolved.group->setSmoothing (true, copyOf (smoothing));
            if (phase)
                resolved.group->setSmoothing (false, copyOf (smoothing));
            changed = true;
            break;

        case Target::measurement:
            // Smoothing belongs to the transfer-function family; a spectrum has none.
            if (CMeasurement::isTransferFunctionFamily (resolved.member->getKind()))
            {
                if (magnitude)
                    resolved.member->setSmoothing (true, copyOf (smoothing));
                if (phase)
                    resolved.member->setSmoothing (false, copyOf (smoothing));
                clearBits (*resolved.member);
                changed = true;
            }
            break;

        case Target::trace:
            // For a spectrum trace the cast gives null: nothing changes, no message is sent and
            // the result is false. For a response trace, the member holding it loses its follow
            // bits along with the change.
            if (auto* response = dynamic_cast<CTraceResponse*> (resolved.heldTrace.get()))
            {
                giveSmoothing (*response, smoothing, magnitude, phase);
                clearBits (*resolved.member);
                changed = true;
            }
            break;

        case Target::nothing:
        case Target::allSpectrum:
        case Target::allSessions:
            break;
    }

    // The message carries the target text as the caller gave it, so its spelling may differ from
    // the keyword or id it resolved to.
    if (changed)
        announce (CChangeMsg::kindAppearance, "Smoothing", target);
    return changed;
}

void CDataMgr::revertSmoothing (bool magnitude, bool phase, const juce::String& measurementId)
{
    const juce::ScopedLock sl (lock);
    const auto resolved = resolveTarget (*this, measurementId, false);
    // Averages of the transfer-function family can be reverted too, since only the family is
    // tested. That differs from the FFT size and the averaging, where a live measurement is
    // needed.
    if (resolved.kind != Target::measurement || ! CMeasurement::isTransferFunctionFamily (resolved.member->getKind()))
        return;
    if (magnitude)
    {
        // The member receives a copy of the tab's smoothing, so later changes to one object do not
        // reach the other.
        resolved.member->setSmoothing (true, resolved.group->copySmoothing (true));
        resolved.member->setFollowsGlobal (CMeasurement::followsMagnitudeSmoothing, true);
    }
    if (phase)
    {
        resolved.member->setSmoothing (false, resolved.group->copySmoothing (false));
        resolved.member->setFollowsGlobal (CMeasurement::followsPhaseSmoothing, true);
    }
    announceMeasurements();
}

// Sets the global curve of one family and hands each tab a copy. It neither locks nor announces:
// the callers hold the lock and send one message when they are done. setQuickCompare() passes
// storeKey as false, so the configuration keeps the earlier entry.
void CDataMgr::applyGlobalWeighting (int family, const IWeighting* weighting, bool storeKey)
{
    auto& global = family == spectrumFamily ? spectrumWeighting : responseWeighting;
    global = copyOf (weighting);
    if (storeKey)
        writeKey (family == spectrumFamily ? SpectrumKeys::section : ResponseKeys::section,
                  family == spectrumFamily ? SpectrumKeys::weighting : ResponseKeys::weighting,
                  weightingDisplayName (global.get()));
    for (auto& group : groups)
        group->setWeighting (family, copyOf (global));
}

bool CDataMgr::setWeighting (const IWeighting* weighting, const juce::String& target)
{
    const juce::ScopedLock sl (lock);
    const auto resolved = resolveTarget (*this, target, true);
    // Starts as true because most cases do change something; only the two refused kinds of target
    // reset it. A tab is not set through its id here: setGroupWeighting() takes the tab's name.
    bool changed = true;
    switch (resolved.kind)
    {
        case Target::allSessions:
            applyGlobalWeighting (spectrumFamily, weighting, true);
            applyGlobalWeighting (responseFamily, weighting, true);
            break;
        case Target::allSpectrum:
            applyGlobalWeighting (spectrumFamily, weighting, true);
            break;
        case Target::allResponse:
            applyGlobalWeighting (responseFamily, weighting, true);
            break;
        case Target::trace:
            resolved.heldTrace->setWeighting (copyOf (weighting));
            // The bit belongs to the member, as a trace has none of its own: giving one trace a
            // curve ends the following for the measurement that holds it.
            resolved.member->setFollowsGlobal (CMeasurement::followsWeighting, false);
            break;
        case Target::measurement:
            // There is no test of the kind, so averages and both families accept a curve of their
            // own.
            resolved.member->setWeighting (copyOf (weighting));
            resolved.member->setFollowsGlobal (CMeasurement::followsWeighting, false);
            break;
        case Target::nothing:
        case Target::tab:
            changed = false;
            break;
    }

    // AllSessions is recognised in any case but announced in one fixed spelling. Other targets are
    // passed on just as they came in.
    if (changed)
        announce (CChangeMsg::kindAppearance, "Weighting", resolved.kind == Target::allSessions ? juce::String ("AllSessions") : target);
    return changed;
}

bool CDataMgr::setGroupWeighting (const juce::String& groupName, std::unique_ptr<IWeighting> weighting)
{
    const juce::ScopedLock sl (lock);
    auto* group = findGroupByName (groupName);
    if (group == nullptr)
        return false;
    // Sets the spectrum default of this tab alone. The transfer-function default, the global
    // curves and the keys are not touched.
    group->setWeighting (spectrumFamily, std::move (weighting));
    announce (CChangeMsg::kindAppearance, "Weighting", {});
    return true;
}

void CDataMgr::revertWeighting (const juce::String& measurementId)
{
    const juce::ScopedLock sl (lock);
    const auto resolved = resolveTarget (*this, measurementId, false);
    if (resolved.kind != Target::measurement)
        return;
    // The tab holds one default per family, so the member's kind decides which one it gets back;
    // an average goes by its family in the same way.
    resolved.member->setWeighting (resolved.group->copyWeighting (familyOf (resolved.member->getKind())));
    resolved.member->setFollowsGlobal (CMeasurement::followsWeighting, true);
    announceMeasurements();
}

// Each holder's curve is looked up again by the name it already carries. Choices and follow bits
// thus survive the reload, and no key needs rewriting.
void CDataMgr::reloadWeightingCurves()
{
    const juce::ScopedLock sl (lock);
    for (auto* global : { &spectrumWeighting, &responseWeighting })
        *global = findWeighting (weightingDisplayName (global->get()));
    forEachMember (groups, [this] (CMeasurement& m) { m.setWeighting (findWeighting (m.getWeightingName())); });
    for (const auto& trace : storedTraces)
        trace->setWeighting (findWeighting (trace->getWeightingName()));
}

//==============================================================================
void CDataMgr::setPeakHoldEnable (bool on)
{
    const juce::ScopedLock sl (lock);
    // Asking for the state already in force writes no key and leaves the members alone.
    if (settings.peakHoldEnabled == on)
        return;
    settings.peakHoldEnabled = on;
    writeKey (SpectrumKeys::section, SpectrumKeys::peakHoldEnable, flagText (on));
    // The chosen type stays in the settings while peak hold is off. With type 2 stored, switching
    // off sends 0 to the spectra and switching on sends 2 again.
    const int type = on ? settings.peakHoldType : 0;   // type 0 is no peak hold
    forEachMember (groups, [&] (CMeasurement& m)
    {
        if (m.getKind() == CMeasurement::spectrum)
            m.setPeakHoldOptions (type, settings.peakHoldTimeMs, settings.peakFromUnaveraged);
    });
}

void CDataMgr::setPeakHold (int type, int holdTimeMs, bool fromUnaveraged)
{
    const juce::ScopedLock sl (lock);
    settings.peakFromUnaveraged = fromUnaveraged;
    settings.peakHoldType = type;
    // A negative time becomes 0, and it is this corrected value that goes into the key and to the
    // members.
    settings.peakHoldTimeMs = juce::jmax (0, holdTimeMs);
    // The key says whether the peak follows the averaged data: the flag's negation.
    writeKey (SpectrumKeys::section, SpectrumKeys::peakUseAvg, flagText (! fromUnaveraged));
    writeKey (SpectrumKeys::section, SpectrumKeys::peakHoldType, juce::String (type));
    writeKey (SpectrumKeys::section, SpectrumKeys::peakHoldMs, juce::String (settings.peakHoldTimeMs));
    // While peak hold is off the new values are only stored; setPeakHoldEnable() hands them out
    // when it is switched on.
    if (! settings.peakHoldEnabled)
        return;
    forEachMember (groups, [&] (CMeasurement& m)
    {
        if (m.getKind() == CMeasurement::spectrum)
            m.setPeakHoldOptions (type, settings.peakHoldTimeMs, fromUnaveraged);
    });
}

//==============================================================================
bool CDataMgr::setDelay (float delayMs, const juce::String& measurementId)
{
    if (measurementId.isEmpty())
        return false;
    bool found = false;
    {
        const juce::ScopedLock sl (lock);
        // There is no test of the kind here, so a live spectrum takes a delay as well. An average
        // or an unknown id gives null and leaves found at false.
        if (auto* live = dynamic_cast<CMeasurementLive*> (findMeasurement (measurementId)))
        {
            live->setDelay (delayMs);
            found = true;
        }
    }
    // Sent after the lock is released, and for any id that is not empty, found or not.
    // setDelayTracking() differs: it stays silent unless it found its measurement.
    announce (CChangeMsg::kindMeasurement, "Meas", measurementId);
    return found;
}

bool CDataMgr::setDelayTracking (bool on, const juce::String& measurementId)
{
    if (measurementId.isEmpty())
        return false;
    bool found = false;
    {
        const juce::ScopedLock sl (lock);
        if (auto* measurement = findMeasurement (measurementId))
            if (auto* live = liveOfKind (*measurement, CMeasurement::transferFunction))
            {
                live->setDelayTracking (on);
                found = true;
            }
    }
    if (found)
        announce (CChangeMsg::kindMeasurement, "Meas", measurementId);
    return found;
}

bool CDataMgr::setDelayTrackSensitivity (int sensitivity)
{
    const juce::ScopedLock sl (lock);
    // The stored value also serves later measurements: createResponseModule() passes it on when it
    // builds a module.
    settings.delayTrackSensitivity = sensitivity;
    writeKey (Delay::section, Delay::delayTrackSensitivity, juce::String (sensitivity));
    forEachLiveResponse (groups, [sensitivity] (CMeasurementLive& live) { live.setDelayTrackSensitivity (sensitivity); });
    return true;
}

bool CDataMgr::setDelayTrackTether (float tether)
{
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // values; "tether <= 0" would let NaN through.
    if (! (tether > 0.0f))
        return false;
    const juce::ScopedLock sl (lock);
    settings.delayTrackTether = tether;
    writeFloat (Delay::section, Delay::delayTrackTether, tether);
    forEachLiveResponse (groups, [tether] (CMeasurementLive& live) { live.setDelayTrackTether (tether); });
    return true;
}

bool CDataMgr::setMagnitudeThreshold (float thresholdDb)
{
    const juce::ScopedLock sl (lock);
    // Everything below uses the limited value: +6 becomes 0 and -200 becomes -120 in the setting,
    // in the key and in the measurements alike.
    const float threshold = juce::jlimit (-120.0f, 0.0f, thresholdDb);
    settings.magnitudeThreshold = threshold;
    writeFloat (ResponseKeys::section, ResponseKeys::magThreshold, threshold);
    forEachLiveResponse (groups, [threshold] (CMeasurementLive& live) { live.setMagnitudeThreshold (threshold); });
    return true;
}

bool CDataMgr::setCoherenceBlanking (float threshold)
{
    const juce::ScopedLock sl (lock);
    // Kept within 0 to 1, so 1.5 is stored, applied and announced as 1.
    const float value = juce::jlimit (0.0f, 1.0f, threshold);
    settings.coherenceBlanking = value;
    writeFloat (ResponseKeys::section, ResponseKeys::cohBlank, value);

    // Blanking is a property of the traces, so it is set on each response trace held in a tab.
    // Traces of other kinds are filtered out by asResponseTrace().
    for (const auto& group : groups)
        for (const auto& id : group->getTraceIds())
            if (auto trace = group->findTrace (id))
                if (auto* response = asResponseTrace (*trace))
                    response->setCoherenceBlanking (value);
    for (const auto& trace : storedTraces)
        if (auto* response = asResponseTrace (*trace))
            response->setCoherenceBlanking (value);

    announce (CChangeMsg::kindConfiguration, "CohBlanking", vantor::Numbers::formatSignificant (value));
    return true;
}

bool CDataMgr::setMagAvgPolar (bool polar, const juce::String& target)
{
    const juce::ScopedLock sl (lock);
    const auto resolved = resolveTarget (*this, target, false);
    bool changed = false;

    // A measurement keeps the non-polar flag: the negation of polar.
    if (resolved.kind == Target::allResponse)
    {
        settings.magAvgPolar = polar;
        writeKey (ResponseKeys::section, ResponseKeys::magAvgPolar, flagText (polar));
        // Members that have their own averaging type are passed over; the setting and the key
        // change all the same.
        forEachLiveResponse (groups, [polar] (CMeasurementLive& live)
        {
            if (live.followsGlobal (CMeasurement::followsMagAvgType))
                live.setMagAvgPolar (! polar);
        });
        changed = true;
    }
    else if (resolved.kind == Target::measurement)
    {
        // The walk admits live transfer functions only, so the id of a spectrum or an average
        // resolves but matches nobody, and the result stays false.
        forEachLiveResponse (groups, [&] (CMeasurementLive& live)
        {
            if (live.getId().equalsIgnoreCase (target))
            {
                live.setMagAvgPolar (! polar);
                changed = true;
            }
        });
    }

    if (changed)
        announceMeasurements();
    return changed;
}

bool CDataMgr::setLiveIREnabled (bool on)
{
    {
        const juce::ScopedLock sl (lock);
        // Kept so that a module created later starts in the same state. Unlike the averaging and
        // FFT size of the live impulse, this switch is not written to the configuration.
        settings.liveIREnabled = on;
        forEachResponseModule (groups, [on] (CMathModuleResponse& module) { module.setLiveIREnabled (on); });
    }
    // The lock is already released here, and the message names the whole family because the switch
    // concerns no single measurement.
    announce (CChangeMsg::kindMeasurement, "Meas", "AllResponse");
    return true;
}

bool CDataMgr::setLiveIRAveraging (int value)
{
    const juce::ScopedLock sl (lock);
    settings.liveIRAveraging = value;
    // Reaches only the modules that exist now. The setting stored above serves those still to be
    // created.
    forEachResponseModule (groups, [value] (CMathModuleResponse& module) { module.setLiveIRAveraging (value); });
    writeKey (ResponseKeys::section, ResponseKeys::lirAvg, juce::String (value));
    return true;
}

bool CDataMgr::setLiveIRFFTSize (int size)
{
    const juce::ScopedLock sl (lock);
    settings.liveIRFFTSize = size;
    forEachResponseModule (groups, [size] (CMathModuleResponse& module) { module.setLiveIRFFTSize (size); });
    writeKey (ResponseKeys::section, ResponseKeys::lirFft, juce::String (size));
    return true;
}

void CDataMgr::addMeasurementListener (IDelayListener* listener, const juce::String& measurementId)
{
    const juce::ScopedLock sl (lock);
    // Only live measurements take delay listeners. For an unknown id or an average the call does
    // nothing, and the caller is not told.
    if (auto* live = dynamic_cast<CMeasurementLive*> (findMeasurement (measurementId)))
        live->addListener (listener);
}

void CDataMgr::removeMeasurementListener (IDelayListener* listener, const juce::String& measurementId)
{
    const juce::ScopedLock sl (lock);
    // If the measurement has gone in the meantime the lookup gives null and there is nothing to
    // leave.
    if (auto* live = dynamic_cast<CMeasurementLive*> (findMeasurement (measurementId)))
        live->removeListener (listener);
}

//==============================================================================
bool CDataMgr::setQuickCompareCurve (std::unique_ptr<IWeighting> curve)
{
    // A null curve is refused before anything changes, so the previous comparison curve stays in
    // place.
    if (curve == nullptr)
        return false;
    const juce::ScopedLock sl (lock);
    quickCompareCurve = std::move (curve);
    // A running comparison is applied again so that the new curve shows at once. quickCompareOn is
    // still true at that point, so the curve kept for restoring is not overwritten.
    return quickCompareOn ? setQuickCompare (true) : true;
}

// Swaps the global transfer-function curve for the comparison curve and back. With user curve A
// and comparison B, switching on keeps A and makes B global; a change to C meanwhile replaces B
// only; switching off brings A back.
bool CDataMgr::setQuickCompare (bool on)
{
    const juce::ScopedLock sl (lock);
    if (quickCompareCurve == nullptr)
    {
        // Without a curve there is nothing to compare with, so even a request to switch off
        // returns false here.
        quickCompareOn = false;
        return false;
    }

    // The comparison replaces the transfer-function weighting of this run only: the key keeps
    // the user's curve, so the comparison does not outlive a quit.
    if (on)
    {
        // While a comparison is on, the global curve is the comparison itself: the curve
        // kept from before it stays the one to restore.
        if (! quickCompareOn)
        {
            // Emptied first, so a curve left from an earlier comparison cannot come back. If the
            // global curve has the same name as the comparison, or there is none, nothing is kept.
            keptResponseWeighting.reset();
            if (responseWeighting != nullptr && weightingDisplayName (responseWeighting.get()) != weightingDisplayName (quickCompareCurve.get()))
                keptResponseWeighting = responseWeighting->clone();
        }
        applyGlobalWeighting (responseFamily, quickCompareCurve.get(), false);
        quickCompareOn = true;
    }
    else if (quickCompareOn)
    {
        quickCompareOn = false;
        // With nothing kept this passes null, and the transfer functions end up without a
        // weighting.
        applyGlobalWeighting (responseFamily, keptResponseWeighting.get(), false);
    }
    else
    {
        return true;   // nothing to restore: the global curve is still the user's
    }
    announce (CChangeMsg::kindAppearance, "Weighting", "AllResponse");
    return true;
}

bool CDataMgr::isQuickCompareOn() const
{
    const juce::ScopedLock sl (lock);
    return quickCompareOn;
}
