/*
 * Streams one meter as a mono input. Control calls open the driver handle, read the calibration
 * words and start a reader thread; that thread pulls blocks through a chain that ends in this
 * object's own getNextAudioBlock(), which reads the driver, and passes each result to the
 * callback. The two sides share the atomic handle and callback, so open() must come before
 * start(), and the handle may be closed after the reader has ended. Repeated read errors make the
 * reader end itself and ask the device type for a rescan.
 */
#include "audio/TenEaZyAudioIODevice.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float referencePressurePa = 0.00002f;
constexpr float lowNoiseScaleDivisor = 10000.0f;
constexpr float lowNoiseFloorDb = 50.0f;
constexpr std::uint32_t driverTimeoutMs = 250;
constexpr std::uint32_t inTransferBytes = 256;
}

// The driver reference is taken from the member meters, because meterList has already been moved
// from; meters must therefore stay declared before driver, and the list must not be null.
TenEaZyAudioIODevice::TenEaZyAudioIODevice (const juce::String& name,
                                            juce::WeakReference<TenEaZyAudioIODeviceType> type,
                                            std::shared_ptr<TenEaZyMeterList> meterList,
                                            TenEaZyAudioIODeviceType::Clock clockToUse)
    : ICalibratedDevice (name, "USB"),
      juce::Thread ("10EaZy reader"),
      deviceType (std::move (type)),
      meters (std::move (meterList)),
      driver (meters->getDriver()),
      clock (std::move (clockToUse))
{
    if (meters->getProductId (name) == TenEaZyMeterList::lowNoiseProductId)
    {
        // A ten times smaller divisor makes the same calibration word stand for a level 20 dB
        // lower. It has to be set before open(), which converts the words with it.
        scaleDivisor = lowNoiseScaleDivisor;
        noiseFloor = lowNoiseFloorDb;
    }
}

TenEaZyAudioIODevice::~TenEaZyAudioIODevice()
{
    // Joins the reader while the members it uses still exist; the base class destructors would run
    // too late for that.
    close();
}

//==============================================================================
juce::StringArray TenEaZyAudioIODevice::getOutputChannelNames() { return {}; }

juce::StringArray TenEaZyAudioIODevice::getInputChannelNames()
{
    return juce::StringArray (getName().replace ("#", "Mic #"));
}

juce::Array<double> TenEaZyAudioIODevice::getAvailableSampleRates() { return { (double) deviceRate }; }
juce::Array<int> TenEaZyAudioIODevice::getAvailableBufferSizes()    { return { 1024, 2048, 4096, 8192, 16384, 32768 }; }
int TenEaZyAudioIODevice::getDefaultBufferSize()                     { return 2048; }

juce::String TenEaZyAudioIODevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                         double newSampleRate, int bufferSizeSamples)
{
    if (isOpen())
        return {};

    // Channel 0 alone is accepted: no channel, channel 1, or channels 0 and 1 together are all
    // refused.
    if (! outputChannels.isZero() || inputChannels.countNumberOfSetBits() != 1 || ! inputChannels[0])
        return "IO mismatch";

    juce::StringArray parts;
    // The serial number is the text after the single "#": "X #12" splits into "X " and "12". A
    // name with no "#" or with two is refused.
    parts.addTokens (getName(), "#", "\"");
    if (parts.size() != 2)
        return "misunderstood";

    const auto serialNumber = parts[1];
    D2xxDriver::Handle opened = nullptr;
    if (driver.openBySerialNumber (serialNumber, opened) != D2xxDriver::ok || opened == nullptr)
        return "failed to open device: " + serialNumber;
    handle = opened;

    std::uint8_t userArea[userAreaBytes] {};
    std::uint32_t bytesRead = 0;
    if (driver.readUserArea (opened, userArea, userAreaBytes, bytesRead) != D2xxDriver::ok || bytesRead != userAreaBytes)
        return "failed to read EEPROM of device: " + serialNumber;   // the handle stays; close() releases it

    factoryCalibrationLevel = levelOfWord (juce::ByteOrder::bigEndianShort (userArea), scaleDivisor);
    calibrationLevel = levelOfWord (juce::ByteOrder::bigEndianShort (userArea + 2), scaleDivisor);
    sampleRate = (int) newSampleRate;
    bufferSize = bufferSizeSamples > 0 ? bufferSizeSamples : getDefaultBufferSize();

    driver.setTimeouts (opened, driverTimeoutMs, driverTimeoutMs);
    driver.setUsbParameters (opened, inTransferBytes, 0);
    return {};
}

void TenEaZyAudioIODevice::close()
{
    // The reader must have ended before the handle is closed, or a read could still be using it.
    // The exchange below makes a second close() do nothing.
    stop();
    if (auto* open = handle.exchange (nullptr))
        driver.close (open);
}

bool TenEaZyAudioIODevice::isOpen() { return handle.load() != nullptr; }

void TenEaZyAudioIODevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (newCallback == nullptr)
        return;

    // Stored before the thread starts, because run() loads the callback once, at its beginning.
    callback = newCallback;
    startThread (juce::Thread::Priority::high);
}

// Must not be called from the device callback: that runs on the reader thread, which would then
// wait for itself without end.
void TenEaZyAudioIODevice::stop()
{
    if (isOpen())
        sendCommand ("ZZZZ");

    // The reader's reads time out after 250 ms, so it ends soon; it is never killed,
    // since it may be inside the callback.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

// Turns false when the reader ends itself after read errors, although isOpen() stays true until
// close().
bool TenEaZyAudioIODevice::isPlaying()                     { return isThreadRunning(); }
juce::String TenEaZyAudioIODevice::getLastError()          { return "not implemented"; }
int TenEaZyAudioIODevice::getCurrentBufferSizeSamples()    { return bufferSize; }
double TenEaZyAudioIODevice::getCurrentSampleRate()        { return sampleRate; }
int TenEaZyAudioIODevice::getCurrentBitDepth()             { return 16; }
juce::BigInteger TenEaZyAudioIODevice::getActiveOutputChannels() const { return {}; }

juce::BigInteger TenEaZyAudioIODevice::getActiveInputChannels() const
{
    juce::BigInteger active;
    if (handle.load() != nullptr)
        active.setBit (0);
    return active;
}

int TenEaZyAudioIODevice::getOutputLatencyInSamples()      { return 0; }
// One and a half buffers: 2048 gives 3072 samples, 64 ms at 48 kHz.
int TenEaZyAudioIODevice::getInputLatencyInSamples()       { return (int) (1.5 * bufferSize); }
bool TenEaZyAudioIODevice::hasControlPanel() const         { return false; }

//==============================================================================
float TenEaZyAudioIODevice::levelOfWord (unsigned int word, float k)
{
    if (word == 0)
        return 0.0f;    // an empty word carries no level (it would be infinite)
    // With k = 100000 the word 7500 gives 0.015, then 1.5 / 0.015 = 100 Pa, which is about 134 dB.
    // A larger word means a lower level.
    return 20.0f * std::log10 (1.5f / ((float) word / k / 5.0f) / referencePressurePa);
}

float TenEaZyAudioIODevice::getCalibrationLevel()        { return calibrationLevel; }
float TenEaZyAudioIODevice::getFactoryCalibrationLevel() { return factoryCalibrationLevel; }
float TenEaZyAudioIODevice::getNoiseFloor()              { return noiseFloor; }

void TenEaZyAudioIODevice::setCalibrationLevel (float levelDb)
{
    auto* open = handle.load();
    if (open == nullptr)
        return;

    const auto k = (float) (int) scaleDivisor;
    // The inverse of levelOfWord(): 134 dB with k = 100000 gives about 7482.2, stored as 7482
    // (bytes 0x1D, 0x3A). The words 1 to 65535 then cover about 211.5 down to 115.2 dB. The
    // negated test below also refuses NaN.
    const float word = k * 5.0f * 1.5f / (std::pow (10.0f, levelDb * 0.05f) * referencePressurePa);

    // The EEPROM keeps 16 bits and 0 means no level: anything else would store a wrong level.
    if (! (word >= 1.0f && word <= 65535.0f))
        return;

    // The area is written back whole, so it is read first to keep the factory word and the last
    // two bytes.
    std::uint8_t userArea[userAreaBytes] {};
    std::uint32_t bytesRead = 0;
    if (driver.readUserArea (open, userArea, userAreaBytes, bytesRead) != D2xxDriver::ok || bytesRead != userAreaBytes)
        return;

    const auto value = (std::uint16_t) (int) word;
    userArea[2] = (std::uint8_t) (value >> 8);
    userArea[3] = (std::uint8_t) (value & 0xFF);
    driver.writeUserArea (open, userArea, userAreaBytes);
}

//==============================================================================
void TenEaZyAudioIODevice::sendCommand (const char* command)
{
    // Exactly four bytes go out, without the terminating zero, so each command must have four
    // characters.
    std::uint32_t written = 0;
    if (auto* open = handle.load())
        driver.write (open, command, 4, written);
}

// Reader thread.
void TenEaZyAudioIODevice::run()
{
    auto* target = callback.load();
    if (target == nullptr || handle.load() == nullptr)
        return;

    target->audioDeviceAboutToStart (this);

    juce::IIRFilterAudioSource highPass (this, false);
    highPass.setCoefficients (juce::IIRCoefficients::makeHighPass (streamRate, 10.0, 1.0 / std::sqrt (2.0)));
    juce::ResamplingAudioSource resampler (&highPass, false, 1);
    // About 1.0417 stream samples are used per output sample, so a 2048 block needs some 2133.
    // Preparing the resampler also prepares the sources behind it, down to this object, which
    // starts the stream.
    resampler.setResamplingRatio ((double) streamRate / (double) deviceRate);
    resampler.prepareToPlay (bufferSize, deviceRate);

    juce::AudioBuffer<float> block (1, bufferSize);
    errorCount = 0;

    while (! threadShouldExit())
    {
        // The blocking driver read paces this loop; there is no other timer.
        resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, bufferSize));
        const float* inputs[] = { block.getReadPointer (0) };
        target->audioDeviceIOCallbackWithContext (inputs, 1, nullptr, 0, bufferSize, {});
    }

    // Also reached when read errors end the loop, so the callback is told of the stop without a
    // stop() call.
    target->audioDeviceStopped();
    resampler.releaseResources();
}

// Reader thread, from the resampler's prepareToPlay.
void TenEaZyAudioIODevice::prepareToPlay (int samplesPerBlockExpected, double)
{
    rawBytes.resize ((size_t) samplesPerBlockExpected * 2);
    sendCommand ("*RUN");
}

// Reader thread.
void TenEaZyAudioIODevice::releaseResources()
{
    // Repeats the command of stop(), since a short read in between may have sent "*RUN" again.
    sendCommand ("ZZZZ");
    rawBytes.clear();
    rawBytes.shrink_to_fit();
}

// Reader thread: n samples at 50 kHz. The raw buffer grows only when a request grows.
void TenEaZyAudioIODevice::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    const auto bytesWanted = (std::uint32_t) info.numSamples * 2;
    if (rawBytes.size() < bytesWanted)
        rawBytes.resize (bytesWanted);

    auto* open = handle.load();
    std::uint32_t received = 0;
    const auto status = open != nullptr ? driver.read (open, rawBytes.data(), bytesWanted, received)
                                        : D2xxDriver::invalidHandle;

    if (status == D2xxDriver::ok)
    {
        received = juce::jmin (received, bytesWanted);
        // A read that timed out can succeed with fewer bytes. The stream is started again and the
        // rest appended once, which also completes a word split between the two reads. During
        // shutdown this is skipped, so the stream is not restarted.
        if (received < bytesWanted && ! threadShouldExit())
        {
            sendCommand ("*RUN");
            std::uint32_t more = 0;
            const auto retry = driver.read (open, rawBytes.data() + received, bytesWanted - received, more);
            if (retry == D2xxDriver::ok)
                received += juce::jmin (more, bytesWanted - received);

            if (retry != D2xxDriver::ok || received < bytesWanted)
            {
                countReadError();
                sendCommand ("*RUN");
            }
        }
    }
    else if (status == D2xxDriver::ioError)
    {
        countReadError();
    }
    else if (! threadShouldExit())
    {
        // Other failures, a missing handle among them, are not counted towards the rescan.
        sendCommand ("*RUN");
    }

    // Only whole words that arrived are samples; the rest of the block is silence rather
    // than whatever an earlier block left there.
    const auto wordsReceived = status == D2xxDriver::ok ? (int) (received / 2) : 0;
    auto* samples = info.buffer->getWritePointer (0, info.startSample);
    for (int i = 0; i < wordsReceived; ++i)
        samples[i] = sampleOfWord (juce::ByteOrder::littleEndianShort (rawBytes.data() + 2 * i));
    // If 4001 of 4266 bytes arrived, 2000 samples are converted, the odd byte is dropped and 133
    // samples are cleared.
    juce::FloatVectorOperations::clear (samples + wordsReceived, info.numSamples - wordsReceived);
}

// Reader thread.
void TenEaZyAudioIODevice::countReadError()
{
    const auto now = clock();
    if (errorCount == 0)
    {
        errorWindowStart = now;
        errorCount = 1;
        return;
    }

    // The window runs from its first error and does not slide. Errors at 0, 500, 1000 and 1500 ms
    // trigger the rescan; one at 2100 ms instead just closes the window and is not counted itself.
    if (now - errorWindowStart >= errorWindowMs)
    {
        errorCount = 0;     // the window closes; the next error opens a new one
        return;
    }

    if (++errorCount < errorsToRescan)
        return;

    errorCount = 0;
    meters->clear();
    // The rescan is requested on the message thread, and the weak reference skips it if the type
    // has been deleted by then.
    juce::MessageManager::callAsync ([type = deviceType]
    {
        if (auto* t = type.get())
            t->scheduleRescan();
    });
    // Only signals, because this is the reader itself: the current block is still delivered, then
    // run() leaves its loop.
    signalThreadShouldExit();
}
