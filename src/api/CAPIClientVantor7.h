#pragma once

#include "api/CAPIClientVantor.h"

/** The request handler of API version 1: answers as version 2 does, password rule included,
    except for six requests:

    1   "Version" = "1" (the one item, in quotes);
    2   "Version" = "7.5.3.1";
    3   "State" = "0", whatever the password;
    4   nothing is checked or changed (result 0): a version-1 connection never logs in, so on a
        server with a password it is refused (107) for everything but 0 to 4 and 10;
    100 the tabs of every window, window by window in list order: "Num", "Members" (list),
        "Type" repeated when given;
    101 "Type" and "Group" required: "Type" 0 takes the tab's live measurements, 1 its
        averaged ones, any other none: "Group", "Type", "Num", "Members" and "Running" (lists). */
class CAPIClientVantor7 : public CAPIClientVantor
{
public:
    using CAPIClientVantor::CAPIClientVantor;

    int getState (juce::StringPairArray& reply) override;
    int getData (const juce::StringPairArray& request) override;
    int getVersions (juce::StringPairArray& reply) override;
    int getVersion (juce::StringPairArray& reply) override;
    int getGroups (const juce::StringPairArray& request, juce::StringPairArray& reply) override;
    int getGroupInfo (const juce::StringPairArray& request, juce::StringPairArray& reply) override;
};
