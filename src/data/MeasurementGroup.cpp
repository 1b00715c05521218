/*
 * Keeps one tab's settings and its measurements in step. A setter stores the new object and then
 * hands copies to the members concerned, while a joining member gets its copies just before it is
 * appended. Look-ups and counts walk the member list by index. Averages know their contributors by
 * name; those names are turned into links to live members in a separate step, which has to run
 * again when a member gains its math module. Methods that change settings or links hold the
 * group's lock throughout and may call each other, since that lock can be re-entered by its own
 * thread.
 */
#include "data/MeasurementGroup.h"

#include "data/CMeasurementAvg.h"
#include "data/CMeasurementLive.h"
#include "data/SettingCopies.h"

#include <atomic>

namespace
{
// Atomic, so that groups made on different threads get different numbers. It is incremented before
// use, which makes the first number 1.
std::atomic<int> lastRunningNumber { 0 };

juce::Uuid uuidFrom (const juce::String& text)
{
    // The default constructor makes a random uuid, so a group without a stored text still gets an
    // identity of its own.
    return text.isNotEmpty() ? juce::Uuid (text) : juce::Uuid();
}
}

MeasurementGroup::MeasurementGroup (const juce::String& groupName, const juce::String& window, const juce::String& uuidText)
    : uuid (uuidFrom (uuidText)),
      runningNumber (++lastRunningNumber),
      name (groupName),
      hostWindow (window)
{
}

// The remote flag is not taken over: a copy of a remote tab starts as a local one.
MeasurementGroup::MeasurementGroup (const MeasurementGroup& other)
    : uuid(),
      runningNumber (++lastRunningNumber),
      name (other.getName()),
      hostWindow (other.getWindowName()),
      apart (other.isApart())
{
    {
        // The block ends before the members are added, so this lock is released before
        // addMeasurement takes the new group's own.
        const juce::ScopedLock sl (other.lock);
        spectrumFFTSize = other.spectrumFFTSize;
        responseFFTSize = other.responseFFTSize;
        banding = copyOf (other.banding);
        spectrumAveraging = copyOf (other.spectrumAveraging);
        spectrumWeighting = copyOf (other.spectrumWeighting);
        responseAveraging = copyOf (other.responseAveraging);
        responseWeighting = copyOf (other.responseWeighting);
        magnitudeSmoothing = copyOf (other.magnitudeSmoothing);
        phaseSmoothing = copyOf (other.phaseSmoothing);
    }
    // Must come after the settings are copied: addMeasurement hands each clone the settings of
    // this group, which would still be unset if the clones were added first.
    other.forEachMember ([this] (CMeasurement& m) { addMeasurement (m.clone()); });
}

juce::String MeasurementGroup::getIdString() const  { return "GroupId:" + juce::String (runningNumber); }
juce::String MeasurementGroup::getUuidString() const { return uuid.toString(); }
juce::String MeasurementGroup::getName() const      { const juce::ScopedLock sl (lock); return name; }
void MeasurementGroup::setName (const juce::String& n) { const juce::ScopedLock sl (lock); name = n; }
juce::String MeasurementGroup::getWindowName() const { const juce::ScopedLock sl (lock); return hostWindow; }
void MeasurementGroup::setWindowName (const juce::String& w) { const juce::ScopedLock sl (lock); hostWindow = w; }
bool MeasurementGroup::isApart() const              { const juce::ScopedLock sl (lock); return apart; }
bool MeasurementGroup::isRemote() const             { const juce::ScopedLock sl (lock); return remote; }
void MeasurementGroup::setRemote (bool isFedByPeer) { const juce::ScopedLock sl (lock); remote = isFedByPeer; }

// Takes no group lock; a caller that uses the group's fields in the action takes it first. The
// walk goes by index until the list gives null, so an action must not add, remove or move members,
// or some would be skipped or visited twice.
template <typename Action>
void MeasurementGroup::forEachMember (Action&& action) const
{
    for (int i = 0; auto* measurement = members.getMeasurement (i); ++i)
        action (*measurement);
}

//==============================================================================
void MeasurementGroup::applyGroupSettings (CMeasurement& measurement) const
{
    using M = CMeasurement;
    // Reads the stored settings without locking, so the caller must hold the group's lock, as
    // addMeasurement does.
    const auto kind = measurement.getKind();
    const auto spectrumFamily = M::isSpectrumFamily (kind);

    // Comes before the test for a tab apart, because banding is the one setting such a tab still
    // passes on, and it has no follow bit to check.
    if (spectrumFamily)
        measurement.setBanding (copyOf (banding));

    if (apart)
        return;

    // Only live members take averaging; for an average the cast gives null and the step is passed
    // over.
    if (auto* live = dynamic_cast<CMeasurementLive*> (&measurement); live != nullptr && live->followsGlobal (M::followsAveraging))
        live->setAveraging (copyOf (spectrumFamily ? spectrumAveraging : responseAveraging));

    if (! spectrumFamily)
    {
        if (measurement.followsGlobal (M::followsMagnitudeSmoothing))
            measurement.setSmoothing (true, copyOf (magnitudeSmoothing));
        if (measurement.followsGlobal (M::followsPhaseSmoothing))
            measurement.setSmoothing (false, copyOf (phaseSmoothing));
    }

    // Unlike averaging, weighting goes to averages as well as live members, each getting the
    // object of its own family.
    if (measurement.followsGlobal (M::followsWeighting))
        measurement.setWeighting (copyOf (spectrumFamily ? spectrumWeighting : responseWeighting));
}

bool MeasurementGroup::addMeasurement (std::unique_ptr<CMeasurement> measurement)
{
    // On refusal the unique pointer goes out of scope here and deletes the measurement, so the
    // caller cannot try again with it.
    if (measurement == nullptr || ! juce::isPositiveAndBelow (measurement->getKind(), 4))
        return false;

    // Covers both steps, so that a group setting changed on another thread cannot fall between
    // them and miss the new member.
    const juce::ScopedLock sl (lock);
    applyGroupSettings (*measurement);
    return members.append (std::move (measurement));
}

bool MeasurementGroup::isMeasurementNameFree (const juce::String& candidate) const
{
    return findMeasurementByName (candidate) == nullptr;
}

juce::String MeasurementGroup::makeUniqueMeasurementName (const juce::String& wanted) const
{
    if (isMeasurementNameFree (wanted))
        return wanted;

    // With "Mic 12" taken, the base becomes "Mic" and the first candidate is "Mic 2". White space
    // is trimmed after each digit, so "Mic 1 2" also shrinks to "Mic". The empty test ends the
    // loop for a name made of digits alone.
    auto base = wanted;
    while (base.isNotEmpty() && juce::CharacterFunctions::isDigit (base.getLastCharacter()))
        base = base.dropLastCharacters (1).trimEnd();

    // Needs no upper limit: every number gives a different name and the members are finite, so a
    // free one turns up.
    for (int number = 2;; ++number)
        if (const auto candidate = base + " " + juce::String (number); isMeasurementNameFree (candidate))
            return candidate;
}

juce::StringArray MeasurementGroup::getMeasurementNames() const
{
    juce::StringArray names;
    forEachMember ([&names] (CMeasurement& m) { names.add (m.getName()); });
    return names;
}

juce::StringArray MeasurementGroup::getMeasurementIds() const
{
    juce::StringArray ids;
    forEachMember ([&ids] (CMeasurement& m) { ids.add (m.getId()); });
    return ids;
}

juce::StringArray MeasurementGroup::getTraceIds() const
{
    juce::StringArray ids;
    forEachMember ([&ids] (CMeasurement& m) { ids.addArray (m.getTraceIds()); });
    return ids;
}

std::shared_ptr<ITrace> MeasurementGroup::findTrace (const juce::String& traceId) const
{
    std::shared_ptr<ITrace> found;
    forEachMember ([&found, &traceId] (CMeasurement& m)
    {
        // The walk cannot be broken off, so this test keeps the first match and spares the
        // remaining members the search.
        if (found == nullptr)
            found = m.findTrace (traceId);
    });
    return found;
}

CMeasurement* MeasurementGroup::findMeasurementByName (const juce::String& wanted) const
{
    // The list still owns the member returned, so the pointer is good only while that member stays
    // in the group.
    return members.findIf (matchesMeasurementName, &wanted);
}

CMeasurement* MeasurementGroup::findMeasurementById (const juce::String& id) const
{
    return members.findIf (matchesMeasurementId, &id);
}

int MeasurementGroup::getSpectrumIndex (const juce::String& wanted) const
{
    // The index in the whole list serves as the position in the family because spectrum members
    // stand first. The comparison is exact, so "mic 1" does not find "Mic 1" here although
    // findMeasurementByName would.
    for (int i = 0; i < getSpectrumCount(); ++i)
        if (members.getMeasurement (i)->getName() == wanted)
            return i;
    return -1;
}

int MeasurementGroup::getResponseIndex (const juce::String& wanted) const
{
    // This accessor counts from the first transfer function, so with three spectrum members in
    // front the first response still has index 0.
    for (int i = 0; auto* measurement = members.getTransferFunctionMember (i); ++i)
        if (measurement->getName() == wanted)
            return i;
    return -1;
}

int MeasurementGroup::getSpectrumCount() const
{
    int count = 0;
    forEachMember ([&count] (CMeasurement& m) { count += CMeasurement::isSpectrumFamily (m.getKind()) ? 1 : 0; });
    return count;
}

int MeasurementGroup::getResponseCount() const
{
    int count = 0;
    while (members.getTransferFunctionMember (count) != nullptr)
        ++count;
    return count;
}

// A remote-fed member may carry an average's kind: only a CMeasurementAvg ends the live run.
int MeasurementGroup::getLiveSpectrumCount() const
{
    // The loop's step does the counting, hence the empty body. Members live, live, average, live
    // give 2: the one behind the average is not counted. The family test stops the walk where the
    // transfer functions begin, for a tab without spectrum averages.
    int count = 0;
    for (auto* m = members.getMeasurement (0); m != nullptr && CMeasurement::isSpectrumFamily (m->getKind())
                                                && dynamic_cast<CMeasurementAvg*> (m) == nullptr;
         m = members.getMeasurement (++count))
    {}
    return count;
}

int MeasurementGroup::getLiveResponseCount() const
{
    // No family test is needed here, as the accessor yields transfer functions only and then null.
    int count = 0;
    for (auto* m = members.getTransferFunctionMember (0); m != nullptr && dynamic_cast<CMeasurementAvg*> (m) == nullptr;
         m = members.getTransferFunctionMember (++count))
    {}
    return count;
}

int MeasurementGroup::getRunningSpectrumCount() const
{
    int count = 0;
    // The two conditions are joined before the choice of 1 or 0 is made, so a member counts only
    // when both hold.
    forEachMember ([&count] (CMeasurement& m) { count += CMeasurement::isSpectrumFamily (m.getKind()) && m.isRunning() ? 1 : 0; });
    return count;
}

juce::StringArray MeasurementGroup::getRunningMeasurementNames() const
{
    juce::StringArray names;
    forEachMember ([&names] (CMeasurement& m)
    {
        if (m.isRunning())
            names.add (m.getName());
    });
    return names;
}

juce::String MeasurementGroup::getMeasurementIdForName (const juce::String& wanted) const
{
    const auto* member = findMeasurementByName (wanted);
    return member != nullptr ? member->getId() : juce::String();
}

void MeasurementGroup::moveMeasurement (const juce::String& memberName, bool towardsFront)
{
    members.applyToName (memberName, towardsFront ? MeasurementList::moveUp : MeasurementList::moveDown);
}

//==============================================================================
juce::StringArray MeasurementGroup::getContributors (const juce::String& averageName) const
{
    // An unknown name gives null, and casting null gives null again, so a missing member and one
    // that is no average both end in the empty list.
    if (const auto* average = dynamic_cast<CMeasurementAvg*> (findMeasurementByName (averageName)))
        return average->getContributors();
    return {};
}

bool MeasurementGroup::addContributor (const juce::String& averageName, const juce::String& liveName)
{
    const juce::ScopedLock sl (lock);
    auto* average = dynamic_cast<CMeasurementAvg*> (findMeasurementByName (averageName));
    const auto* live = dynamic_cast<CMeasurementLive*> (findMeasurementByName (liveName));
    // The families must match: a spectrum average takes live spectra only, a transfer-function
    // average live transfer functions only.
    if (average == nullptr || live == nullptr
        || CMeasurement::isSpectrumFamily (average->getKind()) != CMeasurement::isSpectrumFamily (live->getKind()))
        return false;
    // Stores the member's own spelling, not the caller's. The look-up ignores case but contributor
    // names are compared exactly later, so a request for "mic 1" must be kept as "Mic 1" to be
    // matched again.
    if (! average->addContributor (live->getName()))
        return false;
    // Links the new contributor at once if it already has a math module; otherwise only its name
    // is kept until a later call finds one.
    attachContributors();
    return true;
}

bool MeasurementGroup::hasContributor (const juce::String& averageName, const juce::String& liveName) const
{
    const auto* average = dynamic_cast<CMeasurementAvg*> (findMeasurementByName (averageName));
    return average != nullptr && average->hasContributor (liveName);
}

void MeasurementGroup::removeContributor (const juce::String& averageName, const juce::String& liveName)
{
    // Name and link go under one lock; otherwise attachContributors on another thread could run
    // with the name still listed and restore the link.
    const juce::ScopedLock sl (lock);
    auto* average = dynamic_cast<CMeasurementAvg*> (findMeasurementByName (averageName));
    if (average == nullptr)
        return;
    average->removeContributor (liveName);
    // Compares exactly, as the contributor names do, instead of using the look-up that ignores
    // case.
    forEachMember ([&] (CMeasurement& m)
    {
        if (auto* live = dynamic_cast<CMeasurementLive*> (&m); live != nullptr && live->getName() == liveName)
            average->getLiveAverage()->removeContributor (live);
    });
}

void MeasurementGroup::attachContributors()
{
    // addContributor calls this with the lock already held, which works because the lock is
    // re-entrant.
    const juce::ScopedLock sl (lock);
    forEachMember ([this] (CMeasurement& m)
    {
        auto* average = dynamic_cast<CMeasurementAvg*> (&m);
        if (average == nullptr)
            return;
        const auto liveAverage = average->getLiveAverage();
        // A contributor name without a matching live member is passed over and stays listed, so
        // the link can be made once such a member exists.
        for (const auto& name : average->getContributors())
            forEachMember ([&] (CMeasurement& other)
            {
                auto* live = dynamic_cast<CMeasurementLive*> (&other);
                // A member that has no math module yet is left out for now.
                if (live != nullptr && live->getName() == name && live->getMathModule() != nullptr)
                {
                    liveAverage->removeContributor (live);   // never twice
                    liveAverage->addContributor (live);
                }
            });
    });
}

// Only the links are cut. The averages keep the member's name, so the next attachContributors
// joins it again once it has a module.
void MeasurementGroup::detachFromAverages (CMeasurementLive& member)
{
    const juce::ScopedLock sl (lock);
    forEachMember ([&member] (CMeasurement& m)
    {
        if (auto* average = dynamic_cast<CMeasurementAvg*> (&m))
            average->getLiveAverage()->removeContributor (&member);
    });
}

juce::StringArray MeasurementGroup::findAveragesWithContributor (const juce::String& liveName) const
{
    juce::StringArray names;
    forEachMember ([&] (CMeasurement& m)
    {
        if (auto* average = dynamic_cast<CMeasurementAvg*> (&m); average != nullptr && average->hasContributor (liveName))
            names.add (m.getName());
    });
    return names;
}

//==============================================================================
void MeasurementGroup::setAveraging (int family, std::unique_ptr<IAverage> averaging)
{
    const juce::ScopedLock sl (lock);
    // Family 0 picks the spectrum setting and every other value the transfer-function one. The
    // reference lets the code below store and copy without asking again.
    auto& stored = family == 0 ? spectrumAveraging : responseAveraging;
    // Stored before the members are served, since their copies are made from it. The object it
    // replaces is deleted here, which leaves the members unharmed as they hold copies.
    stored = std::move (averaging);
    const auto liveKind = family == 0 ? CMeasurement::spectrum : CMeasurement::transferFunction;
    forEachMember ([&] (CMeasurement& m)
    {
        // The follow bit decides for each member, so one with averaging of its own keeps it. The
        // tab's apart flag plays no part here; it matters only when a member joins.
        if (auto* live = dynamic_cast<CMeasurementLive*> (&m); live != nullptr && m.getKind() == liveKind
                                                                && m.followsGlobal (CMeasurement::followsAveraging))
            live->setAveraging (copyOf (stored));
    });
}

juce::String MeasurementGroup::getAveragingName (int family) const
{
    const juce::ScopedLock sl (lock);
    const auto& stored = family == 0 ? spectrumAveraging : responseAveraging;
    return stored != nullptr ? stored->getName() : juce::String();
}

void MeasurementGroup::setSmoothing (bool magnitude, std::unique_ptr<ISmoothing> smoothing)
{
    const juce::ScopedLock sl (lock);
    auto& stored = magnitude ? magnitudeSmoothing : phaseSmoothing;
    stored = std::move (smoothing);
    const auto bit = magnitude ? CMeasurement::followsMagnitudeSmoothing : CMeasurement::followsPhaseSmoothing;
    forEachMember ([&] (CMeasurement& m)
    {
        // Spectrum members are skipped even if their follow bit is set, as smoothing applies to
        // transfer functions only.
        if (CMeasurement::isTransferFunctionFamily (m.getKind()) && m.followsGlobal (bit))
            m.setSmoothing (magnitude, copyOf (stored));
    });
}

juce::String MeasurementGroup::getSmoothingName (bool magnitude) const
{
    const juce::ScopedLock sl (lock);
    const auto& stored = magnitude ? magnitudeSmoothing : phaseSmoothing;
    return stored != nullptr ? stored->getName() : juce::String();
}

int MeasurementGroup::getSmoothingMenuId (bool magnitude) const
{
    const juce::ScopedLock sl (lock);
    const auto& stored = magnitude ? magnitudeSmoothing : phaseSmoothing;
    return stored != nullptr ? stored->getMenuId() : 1;
}

int MeasurementGroup::getBandingIndex() const
{
    const juce::ScopedLock sl (lock);
    return banding != nullptr ? banding->getMenuId() : 1;
}

void MeasurementGroup::setBanding (std::unique_ptr<IBanding> newBanding)
{
    const juce::ScopedLock sl (lock);
    banding = std::move (newBanding);
    forEachMember ([this] (CMeasurement& m)
    {
        // No follow bit is asked: one banding holds for all spectra of the tab, averages included.
        if (CMeasurement::isSpectrumFamily (m.getKind()))
            m.setBanding (copyOf (banding));
    });
}

void MeasurementGroup::setWeighting (int family, std::unique_ptr<IWeighting> weighting)
{
    const juce::ScopedLock sl (lock);
    auto& stored = family == 0 ? spectrumWeighting : responseWeighting;
    stored = std::move (weighting);
    forEachMember ([&] (CMeasurement& m)
    {
        // Comparing the two truth values picks the family: for family 0 the spectrum members pass,
        // otherwise the transfer functions.
        if (CMeasurement::isSpectrumFamily (m.getKind()) == (family == 0) && m.followsGlobal (CMeasurement::followsWeighting))
            m.setWeighting (copyOf (stored));
    });
}

bool MeasurementGroup::setFFTSize (int family, int size)
{
    const juce::ScopedLock sl (lock);
    if (family == 0)
    {
        // A refused size leaves the old one in place: family 0 with size 1 returns false and
        // keeps, say, 16384, while family 1 accepts 1.
        if (size == 1)
            return false;
        spectrumFFTSize = size;
        return true;
    }
    if (family == 1)
    {
        responseFFTSize = size;
        return true;
    }
    // Unlike the other setters, this one rejects a family other than 0 and 1 instead of treating
    // it as transfer functions.
    return false;
}

int MeasurementGroup::getFFTSize (int family) const
{
    const juce::ScopedLock sl (lock);
    return family == 0 ? spectrumFFTSize : responseFFTSize;
}

std::unique_ptr<IAverage> MeasurementGroup::copyAveraging (int family) const
{
    const juce::ScopedLock sl (lock);
    // Copied under the lock, so that a setter on another thread cannot delete the stored object
    // halfway through. The caller owns the copy.
    return copyOf (family == 0 ? spectrumAveraging : responseAveraging);
}

std::unique_ptr<ISmoothing> MeasurementGroup::copySmoothing (bool magnitude) const
{
    const juce::ScopedLock sl (lock);
    return copyOf (magnitude ? magnitudeSmoothing : phaseSmoothing);
}

std::unique_ptr<IWeighting> MeasurementGroup::copyWeighting (int family) const
{
    const juce::ScopedLock sl (lock);
    return copyOf (family == 0 ? spectrumWeighting : responseWeighting);
}
