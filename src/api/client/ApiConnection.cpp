/*
 * Runs the client's side of a connection to a measurement server: text requests in binary frames
 * over a stream socket, and discovery by broadcast datagram. The typed calls build "Key:value"
 * lines and go through request, which sends one frame, reads one reply and returns its pairs for
 * the caller to convert. The re-entrant lock is held over the whole exchange, so replies stay
 * matched to requests when several threads call. An exchange that breaks off ends in
 * exchangeFailed, which tells the listeners or, without any, closes the socket. Discovery keeps
 * its own listener object and does not use this socket.
 */
#include "ApiConnection.h"

#include "api/client/ApiClientCodes.h"
#include "api/client/ApiConnectionBroadcastListener.h"
#include "api/client/ApiReplyReader.h"
#include "api/wire/ApiKeyValueText.h"
#include "api/wire/ApiWire.h"
#include "app/Numbers.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace
{
constexpr int connectTimeoutMs = 3000;
// The two echo words differ so that ping can tell the answer to its own frame from the answer to a
// request.
constexpr juce::uint32 requestEcho = 42;
constexpr juce::uint32 livenessEcho = 14;
constexpr juce::uint32 livenessReserved = 45;

juce::MemoryBlock makeFrame (juce::uint32 magic, juce::uint32 version, juce::uint32 echo, juce::uint32 code,
                             juce::uint32 reserved, const juce::String& payload)
{
    // Counted in UTF-8 bytes, not characters, because both length words of the frame depend on it:
    // "Window:é" has 8 characters but 9 bytes.
    const auto payloadBytes = payload.getNumBytesAsUTF8();
    juce::MemoryBlock frame;
    for (auto word : { magic, (juce::uint32) (ApiWire::requestHeaderSize + payloadBytes), 1u, version, echo, code,
                       reserved, (juce::uint32) payloadBytes })
        ApiWire::appendWord (frame, word);
    frame.append (payload.toRawUTF8(), payloadBytes);
    return frame;
}

juce::uint32 deadlineFromNow()
{
    // The sum may wrap past the counter's 32 bits; sendFrame takes the difference in unsigned
    // arithmetic, which still comes out right.
    return juce::Time::getMillisecondCounter() + (juce::uint32) ApiReplyReader::replyTimeoutMs;
}
}

// The magics are stored in version order, version 1 first, although the parameters come the other
// way round: setApiVersion indexes them by version - 1. Until it is called, discovery uses the
// magic and port of version 2.
ApiConnection::ApiConnection (int connectionKind, juce::uint32 magic, juce::uint32 discoveryMagicVersion2,
                              juce::uint32 discoveryMagicVersion1)
    : kind (connectionKind),
      frameMagic (magic),
      discoveryMagics { discoveryMagicVersion1, discoveryMagicVersion2 },
      discoveryMagic (discoveryMagicVersion2),
      discoveryPort (ApiWire::discoveryPortVersion2),
      discoveryClock ([] { return juce::Time::getMillisecondCounter(); })
{
}

ApiConnection::~ApiConnection()
{
    stopDiscovery();
    const juce::ScopedLock scope (lock);
    socket.close();
}

void ApiConnection::addListener (Listener* listener)
{
    const juce::ScopedLock scope (listenerLock);
    // Null and repeated registrations are ignored, so a listener is told of each event once and a
    // single removeListener is enough.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void ApiConnection::removeListener (Listener* listener)
{
    const juce::ScopedLock scope (listenerLock);
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

std::vector<IApiConnection::Listener*> ApiConnection::getListeners() const
{
    // A copy is returned so that callbacks run without listenerLock and a listener may remove
    // itself from within one. A listener removed while such a copy is in use can still be called
    // from it.
    const juce::ScopedLock scope (listenerLock);
    return listeners;
}

void ApiConnection::setApiVersion (int version)
{
    const juce::ScopedLock scope (lock);
    // Any number is stored and sent in the request frames, but discovery changes for versions 1
    // and 2 alone: after version 3 it keeps the magic and port it had.
    apiVersion = version;
    if (version == 1 || version == 2)
    {
        discoveryMagic = discoveryMagics[version - 1];
        discoveryPort = version == 1 ? ApiWire::discoveryPortVersion1 : ApiWire::discoveryPortVersion2;
    }
}

void ApiConnection::setDiscoveryClock (std::function<juce::uint32()> clock)
{
    discoveryClock = std::move (clock);
}

//==============================================================================
bool ApiConnection::broadcastDiscovery()
{
    juce::DatagramSocket sender (true);
    // Must come before the bind, since the option has no effect on a port that is already bound.
    sender.setEnablePortReuse (true);
    if (! sender.bindToPort (ApiWire::withPortOffset (ApiWire::clientDatagramPort)))
        return false;

    // Copied together under the lock, so that a concurrent setApiVersion cannot pair one version's
    // magic with the other's port.
    int version, port;
    juce::uint32 magic;
    {
        const juce::ScopedLock scope (lock);
        version = apiVersion;
        port = discoveryPort;
        magic = discoveryMagic;
    }

    // The answer port is open before the datagram goes, so that a quick server is not refused.
    stopDiscovery();
    // The first registered listener alone is handed to the object that hears the answers. With
    // none registered, the datagram still goes out but nothing here waits for an answer.
    const auto registered = getListeners();
    if (! registered.empty())
    {
        broadcastListener = std::make_unique<BroadcastListener> (kind, version, magic, *registered.front(), discoveryClock);
        // A listener that cannot start is dropped without failing the call: the return value tells
        // whether the datagram was sent, not whether answers can be heard.
        if (! broadcastListener->start())
            broadcastListener.reset();
    }

    // Two words: the magic that marks the discovery, then the port on which this side expects the
    // answer.
    juce::MemoryBlock datagram;
    ApiWire::appendWord (datagram, magic);
    ApiWire::appendWord (datagram, (juce::uint32) ApiWire::withPortOffset (ApiWire::discoveryAnswerPort));
    const auto written = sender.write (ApiWire::broadcastAddress(), ApiWire::withPortOffset (port),
                                       datagram.getData(), (int) datagram.getSize());
    sender.shutdown();
    // A write error and a short write are treated alike, and the answer listener started above is
    // stopped again because no server was properly asked.
    if (written != (int) datagram.getSize())
    {
        stopDiscovery();
        return false;
    }
    return true;
}

void ApiConnection::stopDiscovery()
{
    if (broadcastListener != nullptr)
    {
        broadcastListener->stop();
        broadcastListener.reset();
    }
}

//==============================================================================
bool ApiConnection::connect (const juce::String& host, int port)
{
    const juce::ScopedLock scope (lock);
    // The former connection is closed even if the new one fails, and the host name is kept either
    // way, so getHostName gives the host last tried. An invalid port fails without a connection
    // attempt.
    socket.close();
    hostName = host;
    return ApiWire::isValidPort (port) && socket.connect (host, port, connectTimeoutMs);
}

bool ApiConnection::isConnected()
{
    // The lock makes this wait for an exchange in progress, up to its timeout.
    const juce::ScopedLock scope (lock);
    return socket.isConnected();
}

void ApiConnection::disconnect()
{
    // For the same reason a request under way is not cut short from another thread: the socket
    // closes after that exchange has ended.
    const juce::ScopedLock scope (lock);
    socket.close();
}

juce::String ApiConnection::getHostName()
{
    const juce::ScopedLock scope (lock);
    return hostName;
}

//==============================================================================
bool ApiConnection::sendFrame (const juce::MemoryBlock& frame)
{
    // Written within the reply's time: a server that takes nothing must not hold the caller.
    const auto handle = socket.getRawSocketHandle();
    // One deadline for the whole frame, not for each piece: a server that takes a few bytes at a
    // time cannot stretch it.
    const auto deadline = deadlineFromNow();
    const auto* bytes = static_cast<const char*> (frame.getData());
    size_t sent = 0;
    while (sent < frame.getSize())
    {
        // Unsigned subtraction, then the cast, survives the counter's wrap: with a deadline of 100
        // and the counter at 4294967196, 200 ms are left. A deadline that has passed comes out
        // negative and skips the poll.
        const auto left = (int) (deadline - juce::Time::getMillisecondCounter());
        pollfd entry { handle, POLLOUT, 0 };
        const auto ready = left > 0 ? ::poll (&entry, 1, left) : 0;
        // A signal interrupted the wait; the loop starts again with the time left worked out anew.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        // MSG_NOSIGNAL: a server that has gone must not raise SIGPIPE in the whole program.
        const auto count = ::send (handle, bytes + sent, frame.getSize() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        // The socket was reported writable but has no room after all, or a signal came in: back to
        // the poll instead of giving up.
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (count <= 0)
            break;
        // The socket may take part of the frame; the next round goes on from the first unsent
        // byte.
        sent += (size_t) count;
    }

    if (sent == frame.getSize())
        return true;
    // If not a single byte went out, the stream is still in step, so the call fails without giving
    // up the connection.
    if (sent > 0)
        exchangeFailed();  // half a frame went out: the server can no longer read us in step
    return false;
}

bool ApiConnection::sendRequest (int code, const juce::String& payload)
{
    const juce::ScopedLock scope (lock);
    // Once the connection is marked lost, requests are refused even if the socket still looks
    // connected, because what would be read next may belong to an exchange that broke off.
    if (! socket.isConnected() || lost)
        return false;
    return sendFrame (makeFrame (frameMagic, (juce::uint32) apiVersion, requestEcho, (juce::uint32) code, 0, payload));
}

int ApiConnection::readReply (juce::StringPairArray* pairs, RemoteTraceData* data)
{
    const juce::ScopedLock scope (lock);
    std::vector<juce::uint8> body;
    const auto status = ApiReplyReader::readFrame (socket.getRawSocketHandle(), frameMagic, deadlineFromNow(), body);
    // A failed frame ends the connection's use through exchangeFailed. Any other status short of
    // complete makes just this reply unreadable.
    if (status == ApiReplyReader::FrameStatus::failed)
        exchangeFailed();
    if (status != ApiReplyReader::FrameStatus::complete)
        return ApiReplyReader::unreadable;
    return ApiReplyReader::parseReply (body, pairs, data);
}

bool ApiConnection::readReplyWithFile (juce::StringPairArray* pairs, CapturedTraceFile& out)
{
    const juce::ScopedLock scope (lock);
    std::vector<juce::uint8> body;
    const auto status = ApiReplyReader::readFrame (socket.getRawSocketHandle(), frameMagic, deadlineFromNow(), body);
    if (status == ApiReplyReader::FrameStatus::failed)
        exchangeFailed();
    return status == ApiReplyReader::FrameStatus::complete && ApiReplyReader::parseReplyWithFile (body, pairs, out);
}

void ApiConnection::exchangeFailed()
{
    // Called with the connection's lock held, on the thread that made the request. A listener must
    // therefore not wait in connectionLost for another thread that needs this connection.
    const auto registered = getListeners();
    if (registered.empty())
    {
        socket.close();
        return;
    }
    // Set before the listeners are told, so that a request made from within connectionLost is
    // refused. The socket is not closed on this path.
    lost = true;
    for (auto* listener : registered)
        listener->connectionLost();
}

ApiConnection::Reply ApiConnection::request (int code, const juce::String& payload, RemoteTraceData* data)
{
    // Held from sending to reading: otherwise another thread's request could slip in between and
    // the two would read each other's replies. The calls below take the same lock again, which a
    // juce::CriticalSection allows on one thread.
    const juce::ScopedLock scope (lock);
    Reply reply;
    reply.sent = sendRequest (code, payload);
    if (reply.sent)
        reply.result = readReply (&reply.pairs, data);
    return reply;
}

ApiConnection::Reply ApiConnection::requestWithFile (int code, const juce::String& payload, CapturedTraceFile& out)
{
    const juce::ScopedLock scope (lock);
    Reply reply;
    reply.sent = sendRequest (code, payload);
    if (reply.sent)
    {
        // The result does not carry a code from the reply: it is 0 when the reply and its file
        // could be parsed, unreadable otherwise. The trace id is filled in for the first case
        // alone.
        reply.result = readReplyWithFile (&reply.pairs, out) ? 0 : ApiReplyReader::unreadable;
        if (reply.result == 0)
            out.traceId = reply["TraceId"];
    }
    return reply;
}

bool ApiConnection::ping()
{
    const juce::ScopedLock scope (lock);
    if (! socket.isConnected())
        return false;

    // The lost flag is not looked at and never set here: liveness only asks.
    const auto handle = socket.getRawSocketHandle();
    const auto frame = makeFrame (frameMagic, (juce::uint32) apiVersion, livenessEcho, 0, livenessReserved, {});
    // One attempt without waiting: a send buffer with no room for the whole frame counts as no
    // answer.
    if (::send (handle, frame.getData(), frame.getSize(), MSG_NOSIGNAL | MSG_DONTWAIT) != (ssize_t) frame.getSize())
        return false;

    std::vector<juce::uint8> body;
    // The body is looked into after a complete frame only. Its third word, at byte 8, must carry
    // the liveness echo back.
    return ApiReplyReader::readFrame (handle, frameMagic, deadlineFromNow(), body) == ApiReplyReader::FrameStatus::complete
        && juce::ByteOrder::littleEndianInt (body.data() + 8) == livenessEcho;
}

//==============================================================================
juce::String ApiConnection::stripRemotePrefix (const juce::String& name)
{
    // Removes one prefix, and just in capitals: "R:Main" becomes "Main", "R:R:x" becomes "R:x".
    // remoteNames puts the prefix on names shown to the client, and groupAndMeasurement takes it
    // off again before a group goes to the server.
    return name.startsWith ("R:") ? name.substring (2) : name;
}

juce::StringArray ApiConnection::remoteNames (const juce::String& listValue)
{
    juce::StringArray names;
    for (const auto& item : splitQuotedList (listValue))
        if (item.isNotEmpty())
            names.add ("R:" + item);
    return names;
}

juce::String ApiConnection::lines (std::initializer_list<juce::String> payloadLines)
{
    juce::StringArray joined;
    for (const auto& line : payloadLines)
        joined.add (line);
    // The break stands between lines, not after the last. An item may itself hold several lines,
    // as groupAndMeasurement's result does when setDelay adds a third to it.
    return joined.joinIntoString ("\n");
}

juce::String ApiConnection::groupAndMeasurement (const juce::String& group, const juce::String& measurement)
{
    return lines ({ "Group:" + stripRemotePrefix (group), "Meas:" + measurement });
}

juce::String ApiConnection::formatFloat (float value)
{
    return vantor::Numbers::formatSignificant (value);
}

int ApiConnection::readInt (const juce::String& value)
{
    return vantor::Numbers::parseLeadingInt (value);
}

float ApiConnection::readFloat (const juce::String& value)
{
    return (float) vantor::Numbers::parseLeadingDouble (value);
}

ApiConnection::Reply ApiConnection::queryMeasurement (const juce::String& group, const juce::String& measurement)
{
    // Nothing is cached: each getter built on this makes its own round trip, so two values read
    // one after the other may come from different moments.
    return request (202, groupAndMeasurement (group, measurement));
}

//==============================================================================
juce::String ApiConnection::getServerName()
{
    const auto reply = request (10, {});
    return reply.succeeded() ? reply["Name"] : juce::String();
}

juce::Array<int> ApiConnection::getApiVersions()
{
    juce::Array<int> versions;
    const auto reply = request (1, {});
    if (reply.succeeded())
        for (const auto& item : splitQuotedList (reply["Version"]))
            versions.add (readInt (item));
    return versions;
}

bool ApiConnection::supportsApiVersion()
{
    // Keeps the version from being changed between the server's answer and the comparison. A
    // failed request gives an empty list and so false.
    const juce::ScopedLock scope (lock);
    return getApiVersions().contains (apiVersion);
}

bool ApiConnection::isPasswordRequired()
{
    const auto reply = request (3, {});
    // False also when the request fails, so it does not prove that the server needs no password.
    return reply.succeeded() && reply["State"] == "1";
}

bool ApiConnection::login (const juce::String& password)
{
    return request (4, "Data:" + password).succeeded();
}

int ApiConnection::getDefaultSpectrumAveraging()
{
    const auto reply = request (302, {});
    // -1 means that the request failed, apart from kind 1 for no averaging and 0 for an unknown
    // code: "Avg" 5 gives 6, 0 gives 1 and 20 gives 0.
    return reply.succeeded() ? ApiClientCodes::averagingKindOfCode (readInt (reply["Avg"])) : -1;
}

int ApiConnection::getDefaultResponseAveraging()
{
    const auto reply = request (303, {});
    return reply.succeeded() ? ApiClientCodes::averagingKindOfCode (readInt (reply["Avg"])) : -1;
}

int ApiConnection::getMagnitudeSmoothing()
{
    const auto reply = request (320, {});
    return reply.succeeded() ? ApiClientCodes::smoothingKindOfCode (readInt (reply["SmoothMag"])) : -1;
}

int ApiConnection::getPhaseSmoothing()
{
    const auto reply = request (321, {});
    return reply.succeeded() ? ApiClientCodes::smoothingKindOfCode (readInt (reply["SmoothPhs"])) : -1;
}

juce::StringArray ApiConnection::getWindows()
{
    const auto reply = request (50, {});
    return reply.succeeded() ? splitQuotedList (reply["Members"]) : juce::StringArray();
}

juce::String ApiConnection::getWindow()
{
    const auto reply = request (51, {});
    return reply.succeeded() ? reply["Window"] : juce::String();
}

bool ApiConnection::setWindow (const juce::String& window)
{
    return request (52, "Window:" + window).succeeded();
}

bool ApiConnection::isGeneratorOn()
{
    const auto reply = request (503, {});
    return reply.succeeded() && readInt (reply["State"]) > 0;
}

bool ApiConnection::turnGeneratorOn()
{
    return request (501, {}).succeeded();
}

bool ApiConnection::turnGeneratorOff()
{
    return request (500, {}).succeeded();
}

juce::String ApiConnection::getGeneratorNoise()
{
    const auto reply = request (503, {});
    return reply.succeeded() ? reply["Noise"] : juce::String();
}

float ApiConnection::getGeneratorGain()
{
    const auto reply = request (503, {});
    // A failed request also gives 0, which cannot be told from a real gain of 0.
    return reply.succeeded() ? readFloat (reply["Gain"]) : 0.0f;
}

bool ApiConnection::setGeneratorGain (float gain)
{
    return request (502, "Gain:" + formatFloat (gain)).succeeded();
}

bool ApiConnection::requiresSignalGenerator (const juce::String& group, const juce::String& measurement)
{
    // Success of the request means no; every other outcome, a request that could not be sent
    // included, means yes.
    return ! request (204, groupAndMeasurement (group, measurement)).succeeded();
}

bool ApiConnection::resetAverages (const juce::String& group, const juce::String& measurement)
{
    return request (301, groupAndMeasurement (group, measurement)).succeeded();
}

bool ApiConnection::setDelay (const juce::String& group, const juce::String& measurement, float delay)
{
    return request (400, lines ({ groupAndMeasurement (group, measurement), "Delay:" + formatFloat (delay) })).succeeded();
}

bool ApiConnection::findDelay (const juce::String& group, const juce::String& measurement)
{
    return request (401, lines ({ groupAndMeasurement (group, measurement), "Auto:6" })).succeeded();
}

bool ApiConnection::setDelayTracking (const juce::String& group, const juce::String& measurement, bool on)
{
    return request (402, lines ({ groupAndMeasurement (group, measurement), on ? "Track:1" : "Track:0" })).succeeded();
}

ApiConnection::Reply ApiConnection::queryMember (const juce::String& group, const juce::String& measurement)
{
    return queryMeasurement (group, measurement);
}

juce::Colour ApiConnection::getMeasurementColour (const juce::String& group, const juce::String& measurement)
{
    // ARGB in hexadecimal; characters that are not hex digits are skipped.
    const auto reply = queryMember (group, measurement);
    // "FFFF0000" is opaque red. A failed request gives the default colour, which is transparent
    // black.
    return reply.succeeded() ? juce::Colour ((juce::uint32) reply["Colour"].getHexValue32()) : juce::Colour();
}

float ApiConnection::getCalibrationOffset (const juce::String& group, const juce::String& measurement)
{
    const auto reply = queryMember (group, measurement);
    return reply.succeeded() ? readFloat (reply["CalOffset"]) : 0.0f;
}

bool ApiConnection::isInverted (const juce::String& group, const juce::String& measurement)
{
    const auto reply = queryMember (group, measurement);
    return reply.succeeded() && readInt (reply["Inverted"]) > 0;
}

bool ApiConnection::isRunning (const juce::String& group, const juce::String& measurement)
{
    const auto reply = queryMember (group, measurement);
    return reply.succeeded() && reply["State"] == "1";
}

bool ApiConnection::isDelayTracking (const juce::String& group, const juce::String& measurement)
{
    const auto reply = queryMember (group, measurement);
    return reply.succeeded() && reply["Track"] == "1";
}

float ApiConnection::getDelay (const juce::String& group, const juce::String& measurement)
{
    const auto reply = queryMember (group, measurement);
    return reply.succeeded() ? readFloat (reply["Delay"]) : 0.0f;
}

juce::String ApiConnection::getInputDevice (const juce::String& group, const juce::String& measurement)
{
    const auto reply = queryMember (group, measurement);
    return reply.succeeded() ? reply["DevMea"] : juce::String();
}

int ApiConnection::queryMeasurementInt (const juce::String& group, const juce::String& measurement, const char* key)
{
    const auto reply = queryMeasurement (group, measurement);
    // 0 stands for unknown, the value a RemoteTraceFeed::Format also starts with.
    return reply.succeeded() ? readInt (reply[key]) : 0;
}

int ApiConnection::getBitDepth (const juce::String& group, const juce::String& measurement)
{
    return queryMeasurementInt (group, measurement, "BD");
}

int ApiConnection::getSampleRate (const juce::String& group, const juce::String& measurement)
{
    return queryMeasurementInt (group, measurement, "SR");
}

int ApiConnection::getFftSize (const juce::String& group, const juce::String& measurement)
{
    return queryMeasurementInt (group, measurement, "FFT");
}

bool ApiConnection::setAveraging (int typeWord, int averagingKind)
{
    return request (300, lines ({ "Type:" + juce::String (typeWord),
                                  "Avg:" + juce::String (ApiClientCodes::averagingCodeOfKind (averagingKind)) }))
        .succeeded();
}

int ApiConnection::startOutcome (const Reply& reply)
{
    // Looked at first, because without a sent request the result says nothing about the server.
    // The outcomes are 2 not sent, 1 started, 3 refused because the generator is off, and 0 for
    // anything else, an unreadable reply included.
    if (! reply.sent)
        return 2;
    if (reply.result == ApiWire::success)
        return 1;
    return reply.result == ApiWire::generatorOff ? 3 : 0;
}

juce::String ApiConnection::dataLines (int arrays, const juce::String& fields)
{
    // The mask keeps the four defined array bits: 31 is sent as 15. The fields follow on a new
    // line and bring their own line ends.
    return "Data:" + juce::String (arrays & 15) + "\n" + fields;
}

juce::String ApiConnection::nameLine (const juce::String& name)
{
    // Begins with the line break instead of ending with one, so it can be appended to a payload
    // whose last line is open; an empty name adds nothing.
    return name.isNotEmpty() ? "\nName:" + name : juce::String();
}

bool ApiConnection::renameTrace (const juce::String& traceId, const juce::String& name)
{
    return request (601, lines ({ "TraceId:" + traceId, "Name:" + name })).succeeded();
}

bool ApiConnection::moveTrace (const juce::String& traceId, const juce::String& folder)
{
    return request (602, lines ({ "TraceId:" + traceId, "Folder:" + folder })).succeeded();
}

juce::String ApiConnection::magnitudeSmoothingField (int smoothingKind)
{
    // Ends with a line break so that fields can be strung together, as the transfer-function trace
    // does with magnitude and phase. Kind 1 gives "SmoothMag:0", kind 4 "SmoothMag:3".
    return "SmoothMag:" + juce::String (ApiClientCodes::smoothingCodeOfKind (smoothingKind)) + "\n";
}

juce::String ApiConnection::phaseSmoothingField (int smoothingKind)
{
    return "SmoothPhs:" + juce::String (ApiClientCodes::smoothingCodeOfKind (smoothingKind)) + "\n";
}

juce::String ApiConnection::bandingField (int bandingKind)
{
    // Kinds without a code ask for unbanded data: -1 gives "Band:0", while kind 5 gives "Band:3".
    return "Band:" + juce::String (ApiClientCodes::bandingCodeOfKind (bandingKind)) + "\n";
}
