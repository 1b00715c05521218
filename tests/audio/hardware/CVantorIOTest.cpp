/*
 * Drives CVantorIO over a scripted HID device and checks both its answers and the exact bytes it
 * sends. A test sets flags or feature values in the shared FakeHidState, calls the device, then
 * reads the reports back from the sent list or, where order and waits matter, from the event log.
 * Where a wait function is given it only logs, so the pauses cost no time and can be checked.
 * Report 1 carries phantom power, 2 and 3 the gain steps of the two inputs, and 4 a memory write.
 */
#include "FakeHidPlatform.h"
#include "TestSupport.h"

#include "audio/CVantorIO.h"
#include "audio/HidapiPlatform.h"

namespace
{
/** A device over a fake interface whose waits go to the event log. */
struct IOFixture
{
    // The state must be declared before the device, because members are initialised in declaration
    // order and the fake handle takes a copy of the pointer. The wait function captures this, so a
    // fixture has to stay where it was built. The product id goes to the CVantorIO alone; the
    // attributes in the state keep their default.
    explicit IOFixture (int productId = 1)
        : state (std::make_shared<FakeHidState>()),
          platform (std::make_shared<FakeHidPlatform>()),
          device (std::make_unique<FakeHidDevice> (state), productId, platform,
                  [this] (int ms) { state->events.add ("sleep " + juce::String (ms)); })
    {
    }

    // With nothing sent this is an empty vector, so a comparison fails cleanly instead of calling
    // back() on an empty list.
    std::vector<std::uint8_t> lastSent() const { return state->sent.empty() ? std::vector<std::uint8_t>() : state->sent.back(); }

    std::shared_ptr<FakeHidState> state;
    std::shared_ptr<FakeHidPlatform> platform;
    CVantorIO device;
};

/** Exposes the memory write. */
struct MemoryWriter : CVantorIO
{
    using CVantorIO::CVantorIO;
    using CVantorIO::writeMemory;
};
}

TEST (CVantorIO, ReadsNameSerialAndVersion)
{
    // The version number is printed as hex digits, high byte before the point: 0x0210 gives 2.10,
    // where a decimal low byte would give 2.16. With a foreign vendor id name, serial and version
    // all stay empty.
    struct Case { int vendorId; int version; const char* name; const char* version_; };
    const Case cases[] = {
        { 0x14C5, 0x0105, "Desk IO", "1.05" },
        { 0x14C5, 0x0210, "Desk IO", "2.10" },
        { 0x1234, 0x0105, "", "" },
    };

    for (const auto& c : cases)
    {
        auto state = std::make_shared<FakeHidState>();
        state->attributes.vendorId = c.vendorId;
        state->attributes.versionNumber = c.version;
        CVantorIO device (std::make_unique<FakeHidDevice> (state), 1, nullptr);

        juce::String name, serial, version;
        EXPECT_EQ (device.getName (name), juce::String (c.name).isNotEmpty());
        EXPECT_EQ (name, c.name);
        EXPECT_EQ (device.getFirmwareVersion (version), juce::String (c.version_).isNotEmpty());
        EXPECT_EQ (version, c.version_);
        device.getSerialNumber (serial);
        EXPECT_EQ (serial, c.vendorId == 0x14C5 ? "SN42" : "");
    }

    // A device without a handle can be built and asked; it just answers false.
    CVantorIO noHandle (nullptr, 1, nullptr);
    juce::String name;
    EXPECT_FALSE (noHandle.getName (name));
}

TEST (CVantorIO, TablesAndFullScale)
{
    IOFixture fixture;
    const auto gains = fixture.device.getGainTable();
    const auto steps = fixture.device.getGainStepTable();
    ASSERT_EQ (gains.size(), 51u);
    ASSERT_EQ (steps.size(), 51u);
    EXPECT_EQ (steps.front(), 0);
    EXPECT_EQ (steps.back(), 50);
    EXPECT_EQ (gains[25], 24.998745f);

    // The start values are ones the device would not answer, so a value that was never written
    // shows up.
    float minDb = -1, maxDb = -1, fullScale = 0;
    int minStep = -1, maxStep = -1, count = 0;
    // Channel 7 does not exist, yet the range is given: it belongs to the product and is not
    // checked against the channel count.
    EXPECT_TRUE (fixture.device.getGainRange (7, minDb, maxDb));
    EXPECT_EQ (minDb, 0.0f);
    EXPECT_EQ (maxDb, 50.030315f);
    EXPECT_TRUE (fixture.device.getGainStepRange (0, minStep, maxStep));
    EXPECT_EQ (maxStep, 50);
    EXPECT_TRUE (fixture.device.getFullScale (fullScale));
    EXPECT_EQ (fullScale, 1679.0f);
    EXPECT_TRUE (fixture.device.getNumChannels (count));
    EXPECT_EQ (count, 2);

    IOFixture other (2);    // another product: no channels, no tables
    EXPECT_FALSE (other.device.getGainRange (0, minDb, maxDb));
    // maxDb held 50.030315 from the first device, so the 0 shows that the output is reset even
    // when the call answers false.
    EXPECT_EQ (maxDb, 0.0f);
    EXPECT_TRUE (other.device.getFullScale (fullScale));
    EXPECT_EQ (fullScale, 0.0f);
    EXPECT_FALSE (other.device.setGainStep (0, 3));
}

TEST (CVantorIO, PhantomPowerReportCarriesBothInputs)
{
    IOFixture fixture;
    // Each input has one bit, input 1 bit 0 and input 2 bit 1. Switching channel 1 on sends 0x02;
    // switching channel 0 on afterwards sends 0x03, because the device remembers the other input's
    // bit.
    EXPECT_TRUE (fixture.device.setPhantomPower (1, true));
    EXPECT_EQ (fixture.lastSent(), (std::vector<std::uint8_t> { 0x01, 0x02 }));
    EXPECT_TRUE (fixture.device.setPhantomPower (0, true));
    EXPECT_EQ (fixture.lastSent(), (std::vector<std::uint8_t> { 0x01, 0x03 }));

    fixture.state->featureValues[1] = 0x01;     // the interface says: input 1 on, input 2 off
    bool on = true;
    // The last report written was 0x03, so an answer from memory would be on; bit 1 of the value
    // read, 0x01, is clear.
    EXPECT_TRUE (fixture.device.getPhantomPower (1, on));
    EXPECT_FALSE (on);

    fixture.state->failSet = true;
    EXPECT_FALSE (fixture.device.setPhantomPower (1, true));
}

TEST (CVantorIO, GainByStepAndByDb)
{
    // The report id is the channel plus 2 and the byte after it is the step, that is the index of
    // the gain in the table.
    struct Case { int channel; float gainDb; std::vector<std::uint8_t> report; };
    const Case cases[] = {
        { 0, 2.0f, { 0x02, 0 } },           // not a table value: step 0
        { 0, 2.041423f, { 0x02, 2 } },
        { 1, 50.030315f, { 0x03, 50 } },
    };
    for (const auto& c : cases)
    {
        IOFixture fixture;
        EXPECT_TRUE (fixture.device.setGain (c.channel, c.gainDb));
        EXPECT_EQ (fixture.lastSent(), c.report);
    }

    IOFixture fixture;
    fixture.state->featureValues[2] = 50;
    float gainDb = 0;
    int step = 0;
    EXPECT_TRUE (fixture.device.getGain (0, gainDb));
    EXPECT_EQ (gainDb, 50.030315f);
    EXPECT_TRUE (fixture.device.getGainStep (0, step));
    EXPECT_EQ (step, 50);

    // The read above left step 50 in the cache. The 3 set here can no longer be fetched, so
    // getting 50 again, with true, proves that the cached step is used.
    fixture.state->failGet = true;     // a failed read answers the cached step
    fixture.state->featureValues[2] = 3;
    EXPECT_TRUE (fixture.device.getGainStep (0, step));
    EXPECT_EQ (step, 50);
}

TEST (CVantorIO, GainStepIsCheckedAndReportsTheWrite)
{
    // The step has to be checked before it is narrowed to a byte: 300 would become 44, a valid
    // step. A failing write shows as a false result and leaves nothing in the sent list.
    struct Case { int step; bool writeFails; bool result; bool sent; };
    const Case cases[] = {
        { 0, false, true, true },
        { 50, false, true, true },
        { 25, true, false, false },
        { -1, false, false, false },
        { 51, false, false, false },
        { 300, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.step);
        IOFixture fixture;
        fixture.state->failSet = c.writeFails;
        EXPECT_EQ (fixture.device.setGainStep (1, c.step), c.result);
        EXPECT_EQ (! fixture.state->sent.empty(), c.sent);
        if (c.sent)
        {
            EXPECT_EQ (fixture.lastSent(), (std::vector<std::uint8_t> { 0x03, (std::uint8_t) c.step }));
        }
    }

    IOFixture failing;
    failing.state->failSet = true;
    EXPECT_FALSE (failing.device.setGain (0, 2.041423f));
}

TEST (CVantorIO, UnknownChannelsAreRefused)
{
    // Valid channels are 0 and 1, so these two lie just outside the range on either side.
    for (const int channel : { -1, 2 })
    {
        IOFixture fixture;
        float gainDb = 0;
        int step = 0;
        bool on = false;
        EXPECT_FALSE (fixture.device.setGain (channel, 0.0f));
        EXPECT_FALSE (fixture.device.getGain (channel, gainDb));
        EXPECT_FALSE (fixture.device.setGainStep (channel, 1));
        EXPECT_FALSE (fixture.device.getGainStep (channel, step));
        EXPECT_FALSE (fixture.device.setPhantomPower (channel, true));
        EXPECT_FALSE (fixture.device.getPhantomPower (channel, on));
        EXPECT_TRUE (fixture.state->sent.empty());
    }
}

TEST (CVantorIO, MemoryWriteSendsFourBytesPerReportTenMsApart)
{
    auto state = std::make_shared<FakeHidState>();
    MemoryWriter device (std::make_unique<FakeHidDevice> (state), 1, nullptr,
                         [state] (int ms) { state->events.add ("sleep " + juce::String (ms)); });

    // Nine bytes need three reports. Each holds the id 04, the address low byte first, and four
    // data bytes; the last one carries only the 9 and is filled up with zeros. The pause follows
    // every report, including the last.
    const std::uint8_t bytes[9] { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    EXPECT_TRUE (device.writeMemory (0, bytes, 9));
    EXPECT_EQ (state->events, juce::StringArray ({ "report 04000001020304", "sleep 10",
                                                   "report 04040005060708", "sleep 10",
                                                   "report 04080009000000", "sleep 10" }));

    EXPECT_FALSE (device.writeMemory (0, bytes, 0));
    EXPECT_FALSE (device.writeMemory (0, nullptr, 4));

    state->events.clear();
    EXPECT_TRUE (device.writeMemory (0xFFFE, bytes, 5));    // the address wraps at 16 bits
    // The second report's address is 0xFFFE + 4 = 0x10002, cut to 0x0002 and sent as 02 00. It is
    // event 2 because a sleep is logged after the first report.
    EXPECT_EQ (state->events[2], "report 04020005000000");
}

TEST (CVantorIO, NameDescriptorIsUtf16LittleEndian)
{
    // The descriptor starts with its total length and the USB string type 3. Desk gives 2 + 4 * 2
    // = 10 bytes, hence 0a 03.
    const auto ascii = CVantorIO::makeNameDescriptor ("Desk");
    EXPECT_EQ (juce::String::toHexString (ascii.getData(), (int) ascii.getSize(), 0), "0a034400650073006b00");

    // U+1F3A4 lies outside the 16-bit range and becomes the surrogate pair D83C DFA4, so two
    // characters take three units and the length is 2 + 3 * 2 = 8.
    const auto wide = CVantorIO::makeNameDescriptor (juce::String::fromUTF8 ("\xc3\x84\xf0\x9f\x8e\xa4"));   // A-umlaut, U+1F3A4
    EXPECT_EQ (juce::String::toHexString (wide.getData(), (int) wide.getSize(), 0), "0803c4003cd8a4df");
}

TEST (CVantorIO, SetNameChecksTheNameAndKeepsTheOldOneOnFailure)
{
    // An empty name, one of 13 characters and the name the device already has are turned down
    // before the platform or the memory is touched, although renaming would work here.
    for (const auto* name : { "", "Thirteen Char", "Desk IO" })
    {
        IOFixture fixture;
        fixture.platform->renameWorks = true;
        EXPECT_FALSE (fixture.device.setName (name));
        EXPECT_TRUE (fixture.state->sent.empty());
        EXPECT_TRUE (fixture.platform->renamed.isEmpty());
    }

    IOFixture refused;     // as on Linux: the endpoint cannot be renamed
    EXPECT_FALSE (refused.device.setName ("Stage"));
    juce::String name;
    refused.device.getName (name);
    EXPECT_EQ (name, "Desk IO");
    EXPECT_EQ (refused.device.getLastError(), "no endpoint");
    // The endpoint is renamed before the memory is written, so a refusal leaves the interface's
    // own name untouched.
    EXPECT_TRUE (refused.state->sent.empty());

    IOFixture renamed;
    renamed.platform->renameWorks = true;
    EXPECT_TRUE (renamed.device.setName ("Desk"));
    EXPECT_EQ (renamed.platform->renamed, juce::StringArray ("SN42=Desk"));
    // The 10-byte descriptor goes to address 0x1FE0 in steps of four; the last two bytes of the
    // third report are padding.
    EXPECT_EQ (renamed.state->events, juce::StringArray ({ "report 04e01f0a034400", "sleep 10",
                                                           "report 04e41f65007300", "sleep 10",
                                                           "report 04e81f6b000000", "sleep 10" }));
    renamed.device.getName (name);
    EXPECT_EQ (name, "Desk");

    IOFixture writeFails;
    writeFails.platform->renameWorks = true;
    writeFails.state->failSet = true;
    EXPECT_FALSE (writeFails.device.setName ("Desk"));
    writeFails.device.getName (name);
    EXPECT_EQ (name, "Desk IO");
}

TEST (CVantorIO, LinuxCannotRenameOrReset)
{
    IOFixture fixture;
    EXPECT_FALSE (fixture.device.resetDevice());
    EXPECT_TRUE (fixture.device.getLastError().isNotEmpty());

    HidapiPlatform platform;
    juce::String error;
    EXPECT_FALSE (platform.renameAudioEndpoint ("SN42", "Desk", error));
    EXPECT_TRUE (error.isNotEmpty());
}
