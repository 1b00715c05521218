#pragma once

#include "api/APIClient.h"

class IWindowController;
class MeasurementGroup;

/** The request handler of API version 2 on one connection: applies the password rule, picks
    the operation by request code and fills the reply.

    Password rule: while the server has a password and this connection has not logged in,
    every code but 0 (echo) and the unprotected 1, 2, 3, 4 and 10 is refused with 107, an
    unknown code included.

    Served: 0 echo (the request's pairs come back), 1 the API versions ("1","2"), 2 the
    application's version, 3 password state, 4 login, 10 computer name, 100 the active
    window's tabs, 101 one tab's members, 301 reset all averages, 302 / 303 default spectrum /
    transfer-function averaging, 320 / 321 default magnitude / phase smoothing. Any other code
    answers 102. */
class CAPIClientVantor : public APIClient
{
public:
    /** The window controller is kept, not owned, and may be null (then no window is known). */
    explicit CAPIClientVantor (IWindowController* windowController);

    int handleRequest (int code, const juce::StringPairArray& request, juce::StringPairArray& reply,
                       juce::MemoryBlock& blocks) override;
    void connectionLost() override {}

    /** 1: "Version" = "1","2". */
    virtual int getVersions (juce::StringPairArray& reply);
    /** 2: "Version" = the application's version, four numbers joined by points. */
    virtual int getVersion (juce::StringPairArray& reply);
    /** 100: "Num" and "Members" (list) of the active window's tabs, "Type" repeated when given. */
    virtual int getGroups (const juce::StringPairArray& request, juce::StringPairArray& reply);
    /** 101: for the tab named by "Group": "Group" as given, "Num", "Members" and "Running"
        (lists), "Band" (banding code of the tab's banding); 103 when missing or unknown. */
    virtual int getGroupInfo (const juce::StringPairArray& request, juce::StringPairArray& reply);

protected:
    IWindowController* getWindowController() const noexcept { return windowController; }
    /** The names among these that name a running member of the tab, in the same order. */
    static juce::StringArray getRunningMembers (const MeasurementGroup& group, const juce::StringArray& names);
    static void copyTypeIfGiven (const juce::StringPairArray& request, juce::StringPairArray& reply);

private:
    IWindowController* const windowController;
};
