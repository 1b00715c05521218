#pragma once

#include "api/APIClient.h"
#include "api/ApiDataCache.h"

class CMeasurement;
class IWindowController;
class MeasurementGroup;

/** The request handler of API version 2 on one connection: applies the password rule, picks
    the operation by request code and fills the reply.

    Password rule: while the server has a password and this connection has not logged in,
    every code but 0 (echo) and the unprotected 1, 2, 3, 4 and 10 is refused with 107, an
    unknown code included.

    Served: 0 echo, 1 and 2 versions, 3 password state, 4 login, 10 computer name; windows
    (50 list, 51 active, 52 bring to front); tabs (100 list, 101 members, 102 activate,
    103 active); 120 / 121 stop / start a tab; 122 / 123 delay tracking of the active tab;
    measurements (200 stop, 201 start, 202 information, 203 live data, 204 generator need);
    averaging (300 set the default, 301 reset, 302 / 303 defaults); 320 / 321 default
    smoothing; delays (400 set, 401 find, 402 tracking); the generator (500 off, 501 on,
    502 level, 503 state); stored traces (600 capture into a file, 601 rename, 602 move).
    Any other code answers 102.

    "Group" chooses the tab; missing or empty, the active tab of the active window. Runs on
    the connection's thread; only 52's window activation and the trace panels' work are
    handed to the message thread. */
class CAPIClientVantor : public APIClient
{
public:
    /** The window controller is kept, not owned, and may be null (then no window is known). */
    explicit CAPIClientVantor (IWindowController* windowController);
    ~CAPIClientVantor() override;

    int handleRequest (int code, const juce::StringPairArray& request, juce::StringPairArray& reply,
                       juce::MemoryBlock& blocks) override;
    /** Frees the data cache and its traces. */
    void connectionLost() override;

    /** 1: "Version" = "1","2". */
    virtual int getVersions (juce::StringPairArray& reply);
    /** 2: "Version" = the application's version, four numbers joined by points. */
    virtual int getVersion (juce::StringPairArray& reply);
    /** 100: "Num" and "Members" (list) of the active window's tabs, "Type" repeated when given. */
    virtual int getGroups (const juce::StringPairArray& request, juce::StringPairArray& reply);
    /** 101: for the tab named by "Group": "Group" as given, "Num", "Members" and "Running"
        (lists), "Band" (banding code of the tab's banding); 103 when missing or unknown. */
    virtual int getGroupInfo (const juce::StringPairArray& request, juce::StringPairArray& reply);

    /** The data cache of request 203 (tests look at its bound). */
    const ApiDataCache& getDataCache() const noexcept { return dataCache; }

protected:
    IWindowController* getWindowController() const noexcept { return windowController; }
    /** The names among these that name a running member of the tab, in the same order. */
    static juce::StringArray getRunningMembers (const MeasurementGroup& group, const juce::StringArray& names);
    static void copyTypeIfGiven (const juce::StringPairArray& request, juce::StringPairArray& reply);

private:
    // Windows and tabs.
    int getWindows (juce::StringPairArray& reply);
    int getActiveWindow (juce::StringPairArray& reply);
    int bringWindowToFront (const juce::StringPairArray& request);
    int activateGroup (const juce::StringPairArray& request, juce::StringPairArray& reply);
    int getActiveGroup (const juce::StringPairArray& request, juce::StringPairArray& reply);
    int runGroup (bool start, const juce::StringPairArray& request, juce::StringPairArray& reply);
    int trackActiveGroup (bool on);

    // Measurements.
    int startOrStop (bool start, const juce::StringPairArray& request, juce::StringPairArray& reply);
    int getMeasurementInfo (const juce::StringPairArray& request, juce::StringPairArray& reply);
    int getGeneratorNeed (const juce::StringPairArray& request);
    int setDefaultAveraging (const juce::StringPairArray& request, juce::StringPairArray& reply);
    int setDelay (const juce::StringPairArray& request, juce::StringPairArray& reply);
    int findDelay (const juce::StringPairArray& request, juce::StringPairArray& reply);
    int setDelayTracking (const juce::StringPairArray& request, juce::StringPairArray& reply);
    int switchGenerator (bool on);
    int setGeneratorGain (const juce::StringPairArray& request, juce::StringPairArray& reply);
    int getGeneratorState (juce::StringPairArray& reply);

    // Live data (203) and trace capture (600).
    int getMeasurementData (const juce::StringPairArray& request, juce::StringPairArray& reply, juce::MemoryBlock& blocks);
    int captureTraceFile (const juce::StringPairArray& request, juce::StringPairArray& reply, juce::MemoryBlock& blocks);

    /** "Group" when given and not empty, else the active window's active tab. */
    juce::String chooseGroup (const juce::StringPairArray& request) const;
    /** The measurement "Meas" of the chosen tab; the tab's name in groupName. Null when the tab
        or the key is missing or nothing has that name. */
    CMeasurement* findRequestedMeasurement (const juce::StringPairArray& request, juce::String& groupName) const;
    /** An average's contributors found in its tab, then (withOwn) its own id; a live
        measurement's own id. */
    static juce::StringArray getMeasurementIds (const CMeasurement& measurement, const juce::String& groupName, bool withOwn);

    IWindowController* const windowController;
    ApiDataCache dataCache;
};
