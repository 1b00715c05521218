/*
 * Replaces the HID layer with interfaces that live in memory. The platform lists and opens them;
 * each opened device only forwards to a FakeHidState, which the test holds too and can change at
 * any time. Failures are scripted by flags: failSet and failGet for the reports, opens for the
 * handle, renameWorks for the audio endpoint.
 */
#pragma once

#include "audio/IOHidPlatform.h"

#include <map>
#include <memory>
#include <vector>

/** What a fake interface answers and what it was sent, shared between the test and the
    device object that owns the fake handle. The event log holds "report <hex bytes>" for
    every feature report sent and "sleep <ms>" for every wait of the device. */
struct FakeHidState
{
    IOHidDevice::Attributes attributes { 0x14C5, 0x0001, 0x0105 };
    juce::String product { "Desk IO" }, serial { "SN42" };
    std::map<int, std::uint8_t> featureValues;  // report id -> the byte after it
    bool failSet = false, failGet = false;
    std::vector<std::vector<std::uint8_t>> sent;
    juce::StringArray events;
};

class FakeHidDevice : public IOHidDevice
{
public:
    explicit FakeHidDevice (std::shared_ptr<FakeHidState> s) : state (std::move (s)) {}

    bool getAttributes (Attributes& attributes) override { attributes = state->attributes; return true; }
    bool getProductString (juce::String& text) override  { text = state->product; return true; }
    bool getSerialNumberString (juce::String& text) override { text = state->serial; return true; }

    bool getFeature (std::uint8_t* report, std::size_t length) override
    {
        // The value goes into the second byte, so a shorter buffer is refused. A report id without
        // a scripted value fails like a broken read.
        if (state->failGet || length < 2 || state->featureValues.count (report[0]) == 0)
            return false;
        report[1] = state->featureValues[report[0]];
        return true;
    }

    bool setFeature (const std::uint8_t* report, std::size_t length) override
    {
        // A failed write leaves no trace in either log, so an empty sent list means that nothing
        // got through.
        if (state->failSet)
            return false;
        state->sent.emplace_back (report, report + length);
        // The bytes are joined without spaces: 01 02 is logged as "report 0102".
        state->events.add ("report " + juce::String::toHexString (report, (int) length, 0));
        return true;
    }

private:
    std::shared_ptr<FakeHidState> state;
};

class FakeHidPlatform : public IOHidPlatform
{
public:
    std::shared_ptr<FakeHidState> addInterface (const juce::String& product, bool opens = true)
    {
        auto state = std::make_shared<FakeHidState>();
        state->product = product;
        // The number of interfaces so far makes the path unique, starting with /dev/hidraw0; none
        // is ever removed. The serial number, however, is the same for all unless the test changes
        // it.
        interfaces.push_back ({ "/dev/hidraw" + juce::String ((int) interfaces.size()), state, opens });
        return state;
    }

    std::vector<Interface> listInterfaces (int vendorId, int productId) override
    {
        std::vector<Interface> found;
        // The ids are read at the time of the call, and an interface that will not open is listed
        // all the same.
        for (const auto& i : interfaces)
            if (i.state->attributes.vendorId == vendorId && i.state->attributes.productId == productId)
                found.push_back ({ i.path, vendorId, productId });
        return found;
    }

    std::unique_ptr<IOHidDevice> open (const juce::String& path) override
    {
        for (const auto& i : interfaces)
            if (i.path == path && i.opens)
                return std::make_unique<FakeHidDevice> (i.state);
        return nullptr;
    }

    bool renameAudioEndpoint (const juce::String& serialNumber, const juce::String& newName, juce::String& error) override
    {
        if (! renameWorks)
        {
            error = "no endpoint";
            return false;
        }
        renamed.add (serialNumber + "=" + newName);
        return true;
    }

    bool renameWorks = false;
    juce::StringArray renamed;

private:
    struct FakeInterface
    {
        juce::String path;
        std::shared_ptr<FakeHidState> state;
        bool opens;
    };
    std::vector<FakeInterface> interfaces;
};
