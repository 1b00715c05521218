#include "ApiClientDiscriminator.h"

#include "api/wire/ApiKeyValueText.h"
#include "api/CAPIClientVantor7.h"
#include "app/OutsideText.h"

std::unique_ptr<IAPIClient> createApiClient (int version, IWindowController* windowController)
{
    if (version == 1)
        return std::make_unique<CAPIClientVantor7> (windowController);
    if (version == 2)
        return std::make_unique<CAPIClientVantor> (windowController);
    return {};
}

ApiClientDiscriminator::ApiClientDiscriminator (std::unique_ptr<juce::StreamingSocket> connectedSocket, Limits limits)
    : IApiClientDiscriminator (std::move (connectedSocket), ApiWire::frameMagicOwn, limits, "API connection")
{
}

ApiClientDiscriminator::~ApiClientDiscriminator()
{
    closeAndWait();
    version2.reset();
    version1.reset();
}

bool ApiClientDiscriminator::createHandlers (IWindowController* windowController)
{
    version1 = createApiClient (1, windowController);
    version2 = createApiClient (2, windowController);
    if (version1 != nullptr && version2 != nullptr)
        return true;

    version1.reset();
    version2.reset();
    return false;
}

void ApiClientDiscriminator::setPassword (const juce::String& password)
{
    if (version1 != nullptr)
        version1->setPassword (password);
    if (version2 != nullptr)
        version2->setPassword (password);
}

void ApiClientDiscriminator::setLoginGuard (std::shared_ptr<ApiLoginGuard> guard)
{
    for (auto* handler : { version1.get(), version2.get() })
        if (handler != nullptr)
            handler->setLoginGuard (guard, getPeerAddress());
}

bool ApiClientDiscriminator::isAdmitted() const
{
    // A version-1 connection cannot log in: on a server with a password it may use only the
    // unprotected requests, and it is closed at its admission limit like any idle peer.
    return version2 != nullptr && ! version2->awaitsLogin();
}

int ApiClientDiscriminator::parseRequest (const juce::MemoryBlock& message, ApiWire::RequestHeader& header,
                                          juce::StringPairArray& request)
{
    header = {};
    const auto size = message.getSize();
    const auto* bytes = message.getData();

    if (size <= 4 || ApiWire::readWord (bytes, 0) != 1 || size < ApiWire::requestHeaderSize)
        return ApiWire::malformedMessage;

    const auto version = ApiWire::readWord (bytes, 1);
    if (version != 1 && version != 2)
    {
        header.version = version;
        return ApiWire::unknownVersion;
    }

    header.marker = 1;
    header.version = version;
    header.echo = ApiWire::readWord (bytes, 2);
    header.code = ApiWire::readWord (bytes, 3);

    const auto payloadLength = (size_t) ApiWire::readWord (bytes, 5);
    if (payloadLength == 0)
        return ApiWire::success;

    const auto available = std::min (payloadLength, size - ApiWire::requestHeaderSize);
    const auto text = vantor::OutsideText::fromUtf8Replacing (static_cast<const char*> (bytes) + ApiWire::requestHeaderSize, available);
    ApiKeyValueText::parse (text, request);
    return request.size() == 0 ? ApiWire::badRequest : ApiWire::success;
}

bool ApiClientDiscriminator::buildReply (juce::MemoryBlock& out, const ApiWire::RequestHeader& header, int result,
                                         const juce::StringPairArray& reply)
{
    out.reset();
    if (header.marker != 1)
        return true;

    const auto text = ApiKeyValueText::write (reply);
    const auto textBytes = text.getNumBytesAsUTF8();
    ApiWire::appendWord (out, header.marker);
    ApiWire::appendWord (out, header.version);
    ApiWire::appendWord (out, header.echo);
    ApiWire::appendWord (out, header.code);
    ApiWire::appendWord (out, (juce::uint32) result);
    ApiWire::appendWord (out, textBytes == 0 ? 0u : (juce::uint32) (textBytes + 1));
    if (textBytes > 0)
        out.append (text.toRawUTF8(), textBytes + 1);  // with its NUL
    return true;
}

juce::MemoryBlock ApiClientDiscriminator::answer (const juce::MemoryBlock& message)
{
    juce::StringPairArray request (true), reply (true);
    juce::MemoryBlock blocks;
    ApiWire::RequestHeader header;

    auto result = parseRequest (message, header, request);
    if (result == ApiWire::success)
    {
        auto* handler = header.version == 1 ? version1.get() : header.version == 2 ? version2.get() : nullptr;
        result = handler != nullptr ? handler->handleRequest ((int) header.code, request, reply, blocks)
                                    : (int) ApiWire::unknownVersion;
    }

    juce::MemoryBlock out;
    buildReply (out, header, result, reply);
    if (header.marker == 1 && blocks.getSize() > 0)
        out.append (blocks.getData(), blocks.getSize());
    return out;
}

void ApiClientDiscriminator::messageReceived (const juce::MemoryBlock& message)
{
    if (message.isEmpty() || version1 == nullptr || version2 == nullptr)
        return;

    sendMessage (answer (message));

    if (version1->wantsConnectionClosed() || version2->wantsConnectionClosed())
        closeAfterThisMessage();
}

void ApiClientDiscriminator::connectionLost()
{
    if (version1 != nullptr)
        version1->connectionLost();
    if (version2 != nullptr)
        version2->connectionLost();
}
