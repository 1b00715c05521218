/*
 * Checks destination records on their own and then the manager that keeps, looks up, saves and
 * loads them. Records enter the manager in three ways: added directly, made from scanned devices,
 * or read from the "Dests" section of the store. The storage tests write that section first and
 * then load, since writing to the store alone does not change the manager. Names and device names
 * are compared without regard to case throughout, and the id of a record comes from its device
 * name.
 */
#include "DataManagerFixture.h"

namespace vantor::test
{
namespace
{
class Destinations : public DataManagerTest
{
protected:
    /** Stores a destination of that device with these channels (name, index). */
    void storeDestination (const juce::String& element, const juce::String& name, const juce::String& deviceName,
                           const std::vector<std::pair<juce::String, int>>& channels, const juce::String& channelWord = "Channel")
    {
        // The element name matters beyond being a path: a destination stored without a name takes
        // it as its own.
        const ConfigStore::Path path { "Dests", element };
        // An empty name leaves the key out altogether instead of storing an empty text.
        if (name.isNotEmpty())
            store().setValue (path, "Name", name);
        store().setValue (path, "Device", deviceName);
        for (size_t i = 0; i < channels.size(); ++i)
        {
            // Stored channel elements count from 1 while positions count from 0, so the channel at
            // position 0 goes under "Channel1". Another channelWord gives elements that the loader
            // does not recognise.
            const ConfigStore::Path channel { "Dests", element, "Channels", channelWord + juce::String ((int) i + 1) };
            store().setValue (channel, "Name", channels[i].first);
            store().setValue (channel, "Index", juce::String (channels[i].second));
        }
    }

    static DestinationRecord makeDestination (const juce::String& name, const juce::String& deviceName, bool ignored = false)
    {
        // The id is not set here; addDestination supplies it.
        DestinationRecord record (name, deviceName);
        record.channelNames = { "Out 1", "Out 2" };
        record.channelIndices = { 0, 1 };
        record.channelActive = { true, true };
        record.ignored = ignored;
        return record;
    }
};

TEST (DestinationRecord, ChannelNamesAreReadByPosition)
{
    DestinationRecord record ("Mains", "Scripted: Amp");
    record.channelNames = { "Left", "Right" };
    record.channelIndices = { 4, 5 };   // device outputs 4 and 5: no positions in the lists
    record.channelActive = { false, true };

    EXPECT_EQ (record.getChannelName (0), "Left");
    EXPECT_EQ (record.getChannelName (1), "Right");
    // Positions 2 and -1 lie outside the two entries, and both getters must answer with an empty
    // name or false instead of reading past the lists.
    EXPECT_EQ (record.getChannelName (2), "");
    EXPECT_EQ (record.getChannelName (-1), "");
    EXPECT_FALSE (record.isChannelActive (0));
    EXPECT_TRUE (record.isChannelActive (1));
    EXPECT_FALSE (record.isChannelActive (2));
}

TEST (DestinationRecord, RenamingAChannelNeedsANewNonEmptyName)
{
    // Here first is the name expected at position 0 after the call. The new name is trimmed, so "
    // Sub  " is kept as "Sub", and then compared with the existing names, including the channel's
    // own: "left" is refused for "Left". A refused call must leave the names untouched.
    struct Case { int position; const char* name; bool accepted; const char* first; };
    const Case cases[] = {
        { 0, "  Sub  ", true, "Sub" }, { 0, "", false, "Left" },     { 0, "   ", false, "Left" },
        { 0, "RIGHT", false, "Left" }, { 0, "left", false, "Left" }, { 2, "Centre", false, "Left" },
        { -1, "Centre", false, "Left" },
    };

    for (const auto& c : cases)
    {
        // Built anew for each case, because an accepted rename changes the list that the next case
        // would be compared with.
        DestinationRecord record ("Mains", "Scripted: Amp");
        record.channelNames = { "Left", "Right" };
        EXPECT_EQ (record.renameChannel (c.position, c.name), c.accepted) << "'" << c.name << "'";
        EXPECT_EQ (record.channelNames[0], c.first) << "'" << c.name << "'";
    }
}

TEST (DestinationRecord, AssigningACopyKeepsTheDestinationId)
{
    DestinationRecord original ("Mains", "Scripted: Amp");
    original.destinationId = 77;
    // Copy construction takes the id along, unlike the assignment further down, which copies the
    // other fields but leaves the target's id at 77. An edited copy can therefore be written back
    // without changing which record the id refers to.
    DestinationRecord edited (original);
    EXPECT_EQ (edited.destinationId, 77);

    edited.name = "Front";
    edited.destinationId = 5;
    edited.description = "fills";
    original = edited;
    EXPECT_EQ (original.name, "Front");
    EXPECT_EQ (original.description, "fills");
    EXPECT_EQ (original.destinationId, 77);
}

//==============================================================================
TEST_F (Destinations, AddingGivesTheIdAndRefusesASecondRecordForADevice)
{
    EXPECT_TRUE (manager().addDestination (makeDestination ("Mains", "ab")));
    // The hash of "AB" is 65 * 31 + 66 = 2081, so it is not an equal id that refuses this record
    // but the device name, compared without case.
    EXPECT_FALSE (manager().addDestination (makeDestination ("Other", "AB")));
    // The id is the juce::String hash of the device name: 'a' is 97 and 'b' is 98, so "ab" gives
    // 97 * 31 + 98 = 3105.
    ASSERT_NE (manager().findDestinationById (3105), nullptr);
    EXPECT_EQ (manager().findDestinationById (3105)->name, "Mains");
    EXPECT_EQ (manager().findDestinationById (3106), nullptr);
}

TEST_F (Destinations, LookUpsAndListsIgnoreCase)
{
    manager().addDestination (makeDestination ("mains", "Scripted: Amp"));
    manager().addDestination (makeDestination ("Booth", "Scripted: Booth"));
    // The ignored record is left out of the name list and appears among the device names only when
    // true is passed.
    manager().addDestination (makeDestination ("Aux", "Scripted: Aux", true));

    EXPECT_EQ (manager().getDestinationNames(), juce::StringArray ({ "Booth", "mains" }));
    EXPECT_EQ (manager().getDestinationDeviceNames (false), juce::StringArray ({ "Scripted: Amp", "Scripted: Booth" }));
    EXPECT_EQ (manager().getDestinationDeviceNames (true), juce::StringArray ({ "Scripted: Amp", "Scripted: Aux", "Scripted: Booth" }));
    // Both look-ups return pointers, so equality means the same record and not just equal
    // contents.
    EXPECT_EQ (manager().findDestinationByName ("MAINS"), manager().findDestinationByDeviceName ("scripted: amp"));
    EXPECT_EQ (manager().findDestinationByName (""), nullptr);
    EXPECT_EQ (manager().getDestinationChannelNames ("booth"), juce::StringArray ({ "Out 1", "Out 2" }));
    EXPECT_TRUE (manager().getDestinationChannelNames ("Nowhere").isEmpty());

    // Names are trimmed before the comparison, so " booth " counts as taken, and a blank name is
    // never a new one.
    const std::pair<const char*, bool> names[] = { { "MAINS", false }, { " booth ", false }, { "", false }, { "  ", false }, { "Fill", true } };
    for (const auto& [name, isNew] : names)
        EXPECT_EQ (manager().isNewDestinationName (name), isNew) << "'" << name << "'";

    manager().removeDestination ("BOOTH");
    EXPECT_EQ (manager().getDestinationNames(), juce::StringArray ({ "mains" }));
    manager().clearDestinations();
    // Passing true includes the ignored "Aux", which the name list above could not have revealed
    // as still present.
    EXPECT_TRUE (manager().getDestinationDeviceNames (true).isEmpty());
}

TEST_F (Destinations, DefaultDestinationsKeepTheSpaceAfterTheTypeName)
{
    // The last two arguments are the input and output counts. "Mic" has no outputs, so no
    // destination is made for it.
    scan (std::vector<DeviceTypeDescription> { { "JACK", { deviceWithInputs ("system", 2, 2), deviceWithInputs ("Mic", 1, 0) } },
                                         { "ALSA", { deviceWithInputs ("system", 0, 4) } } });
    manager().init();

    EXPECT_EQ (manager().getDestinationDeviceNames (true), juce::StringArray ({ "ALSA: system", "JACK: system" }));
    const auto* jack = manager().findDestinationByDeviceName ("JACK: system");
    ASSERT_NE (jack, nullptr);
    EXPECT_EQ (jack->channelNames, juce::StringArray ({ "Out 1", "Out 2" }));
    EXPECT_EQ (jack->channelIndices, juce::Array<int> ({ 0, 1 }));
    EXPECT_EQ (jack->channelActive, juce::Array<bool> ({ true, true }));
    // The hash covers the full device name with its type prefix, so the two devices called
    // "system" get different ids.
    EXPECT_EQ (jack->destinationId, juce::String ("JACK: system").hashCode());
    EXPECT_EQ (jack->sampleRate, 48000);
    EXPECT_EQ (jack->bitDepth, 24);

    // The first device of that name gets " system"; the second keeps its full name, so that
    // both can be found by name.
    const auto* alsa = manager().findDestinationByDeviceName ("ALSA: system");
    ASSERT_NE (alsa, nullptr);
    const auto* first = manager().findDestinationByName (" system");
    // Either type may come first, so the test accepts both orders and works out which record had
    // to keep its full name.
    ASSERT_TRUE (first == jack || first == alsa);
    const auto* second = first == jack ? alsa : jack;
    EXPECT_EQ (second->name, second->deviceName);
    EXPECT_EQ (manager().findDestinationByName (second->deviceName), second);
}

TEST_F (Destinations, DestinationsAndTheirDescriptionsSurviveARestart)
{
    scan ({ deviceWithInputs ("Amp", 0, 3) });
    manager().init();

    // The pointer leads to the manager's own record, so the edits below are what saveConfiguration
    // writes.
    auto* amp = manager().findDestinationByDeviceName ("Scripted: Amp");
    ASSERT_NE (amp, nullptr);
    amp->name = "Mains";
    amp->description = "left and right";
    amp->ignored = true;
    amp->channelActive.set (1, false);
    ASSERT_TRUE (amp->renameChannel (0, "Left"));
    manager().saveConfiguration();

    juce::String text;
    // Position 1 was switched off above and is stored as the second channel, with the flag written
    // as "0".
    store().getValue ({ "Dests", "Dest1", "Channels", "Channel2" }, "ChannelActive", text, {});
    EXPECT_EQ (text, "0");

    restartManager().init();
    // Looked up again, because the record now belongs to the restarted manager and was rebuilt
    // from the store.
    const auto* restored = manager().findDestinationByName ("mains");
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->description, "left and right");
    EXPECT_TRUE (restored->ignored);
    EXPECT_EQ (restored->channelNames, juce::StringArray ({ "Left", "Out 2", "Out 3" }));
    EXPECT_EQ (restored->channelIndices, juce::Array<int> ({ 0, 1, 2 }));
    EXPECT_EQ (restored->channelActive, juce::Array<bool> ({ true, false, true }));
    // Renaming the destination to "Mains" does not affect the id, which still follows the device
    // name.
    EXPECT_EQ (restored->destinationId, juce::String ("Scripted: Amp").hashCode());
}

struct StoredDestinationCase
{
    const char* name;
    juce::String deviceName;
    // Pairs of channel name and device output index, in stored order.
    std::vector<std::pair<juce::String, int>> stored;
    juce::String channelWord;
    juce::StringArray expectedNames;   // empty: the stored destination is dropped
    juce::Array<int> expectedIndices;
};

TEST_F (Destinations, StoredChannelsAreFittedToTheDeviceByDeviceChannel)
{
    scan ({ deviceWithInputs ("Two", 0, 2), deviceWithInputs ("Six", 0, 6) });

    // Channels are matched by their index, not by their place in the list. "Two" has outputs 0 and
    // 1, so "C" at 2 and "D" at 3 go; "Six" keeps all four and gains 4 and 5, named "Out 5" and
    // "Out 6" from index plus one. "Gone: Amp" was not scanned, so there is nothing to fit its
    // channels to, but blank names and negative indices are still dropped.
    const StoredDestinationCase cases[] = {
        { "four channels on a device that now has two", "Scripted: Two",
          { { "A", 0 }, { "B", 1 }, { "C", 2 }, { "D", 3 } }, "Channel", { "A", "B" }, { 0, 1 } },
        { "four channels on a device that now has six", "Scripted: Six",
          { { "A", 0 }, { "B", 1 }, { "C", 2 }, { "D", 3 } }, "Channel", { "A", "B", "C", "D", "Out 5", "Out 6" }, { 0, 1, 2, 3, 4, 5 } },
        { "an unknown device keeps its channels", "Gone: Amp",
          { { "A", 3 }, { "B", 9 } }, "Channel", { "A", "B" }, { 3, 9 } },
        { "unnamed and unindexed channels are dropped", "Gone: Amp",
          { { " ", 0 }, { "B", -1 }, { " C ", 2 } }, "Channel", { "C" }, { 2 } },
        { "channels stored under other names are not read", "Gone: Amp",
          { { "A", 0 } }, "Output", {}, {} },
    };

    for (const auto& c : cases)
    {
        // Cleared first because a case with fewer channels would otherwise inherit "Channel3" and
        // "Channel4" from the one before.
        store().removePath ({ "Dests" });
        storeDestination ("Dest1", "Stored", c.deviceName, c.stored, c.channelWord);
        // Loading replaces what the manager held: the last case expects no "Stored" although
        // earlier cases loaded one.
        manager().loadDestinations();

        const auto* stored = manager().findDestinationByName ("Stored");
        if (c.expectedNames.isEmpty())
        {
            EXPECT_EQ (stored, nullptr) << c.name;
            continue;
        }
        ASSERT_NE (stored, nullptr) << c.name;
        EXPECT_EQ (stored->channelNames, c.expectedNames) << c.name;
        EXPECT_EQ (stored->channelIndices, c.expectedIndices) << c.name;
        // Runs only where the device added channels, which is positions 4 and 5 of the second
        // case. Outputs that were not in the store must start active.
        for (int position = c.stored.size(); position < c.expectedNames.size(); ++position)
            EXPECT_TRUE (stored->isChannelActive (position)) << c.name << ", added channel " << position;
    }
}

TEST_F (Destinations, ADroppedDestinationIsMadeAgainFromItsDevice)
{
    scan ({ deviceWithInputs ("Amp", 0, 2) });
    // Stored under "Output1", the channel is not read, and a destination left without channels is
    // dropped together with its name.
    storeDestination ("Dest1", "Mains", "Scripted: Amp", { { "L", 0 } }, "Output");

    EXPECT_TRUE (manager().loadDestinations());
    EXPECT_EQ (manager().findDestinationByName ("Mains"), nullptr);
    // Once the stored record is gone the scanned device has no destination, so loading makes a
    // default one with both outputs.
    const auto* remade = manager().findDestinationByDeviceName ("Scripted: Amp");
    ASSERT_NE (remade, nullptr);
    EXPECT_EQ (remade->channelNames, juce::StringArray ({ "Out 1", "Out 2" }));
}

TEST_F (Destinations, StoredDestinationsWithATakenNameAreSkipped)
{
    storeDestination ("Dest1", "Mains", "Gone: A", { { "L", 0 } });
    // "MAINS" differs from the first name only in case, so this record is skipped although its
    // device is another one.
    storeDestination ("Dest2", "MAINS", "Gone: B", { { "L", 0 } });
    // Stored without a name, so it is found below under its element name, "Fill".
    storeDestination ("Fill", "", "Gone: C", { { "L", 0 } });
    manager().loadDestinations();

    EXPECT_EQ (manager().getDestinationDeviceNames (true), juce::StringArray ({ "Gone: A", "Gone: C" }));
    EXPECT_NE (manager().findDestinationByName ("fill"), nullptr);
}

TEST_F (Destinations, WithoutDestinationsTheStoredSectionStays)
{
    storeDestination ("Dest1", "Mains", "Gone: A", { { "L", 0 } });
    // Nothing has been loaded, so the manager holds no destinations. Saving in that state must not
    // replace the stored section with an empty one.
    manager().saveDestinations();

    juce::String name;
    EXPECT_TRUE (store().getValue ({ "Dests", "Dest1" }, "Name", name, {}));
    EXPECT_EQ (name, "Mains");
}
}
}
