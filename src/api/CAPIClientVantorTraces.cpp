// Request 600: a measurement's trace captured by the trace panels into a file sent back.

#include "CAPIClientVantor.h"

#include "api/ApiMessageThread.h"
#include "api/ApiRequestValues.h"
#include "api/ApiTraceFiles.h"
#include "api/wire/ApiWire.h"
#include "app/SafeFiles.h"
#include "app/VantorConstants.h"
#include "data/CDataMgr.h"
#include "data/CMeasurement.h"
#include "commands/ITraceLibraryPanel.h"

namespace
{
constexpr juce::uint32 traceFileBlock = 16;
/** How long a capture may wait for the message thread, which owns the panels. */
constexpr int panelTimeoutMs = 10000;

// Appends three words and then the raw bytes: 1, the block's kind, the byte count, the content. A
// file of 500 bytes gives 1, 16, 500 and its 500 bytes, with no padding after them.
void appendFileBlock (juce::MemoryBlock& blocks, const juce::MemoryBlock& bytes)
{
    ApiWire::appendWord (blocks, 1);
    ApiWire::appendWord (blocks, traceFileBlock);
    ApiWire::appendWord (blocks, (juce::uint32) bytes.getSize());
    blocks.append (bytes.getData(), bytes.getSize());
}
}

int CAPIClientVantor::captureTraceFile (const juce::StringPairArray& request, juce::StringPairArray& reply, juce::MemoryBlock& blocks)
{
    juce::String traceId, name;
    bool response = false;
    {
        // The trace is used only under the lock; its id, its kind and the default name are copied
        // out for the later steps.
        const juce::ScopedLock sl (CDataMgr::getInstance()->getLock());
        juce::String groupName;
        const auto* measurement = findRequestedMeasurement (request, groupName);
        const auto trace = measurement != nullptr ? measurement->findTrace (measurement->getTraceId()) : nullptr;
        if (trace == nullptr)
            return ApiWire::badRequest;
        traceId = trace->getId();
        response = trace->isTransferFunctionKind();
        name = measurement->getName();
    }
    // Our own client names the capture "Name".
    if (! getRequestValue (request, "Capture", name))
        getRequestValue (request, "Name", name);
    // The name becomes part of a file's path, so it must be a plain file name. The measurement's
    // own name, used when the request gives none, has to pass as well.
    if (! vantor::SafeFiles::isPlainFileName (name))
        return ApiWire::badRequest;

    const auto extension = response ? vantor::kResponseTraceExtension : vantor::kSpectrumTraceExtension;
    const int panelMode = response ? 2 : 1;

    struct Capture
    {
        juce::String traceId;
        juce::File file;
    };
    // Owned jointly with the lambda, which copies everything else: should it run after the wait
    // was given up, it touches nothing on this function's stack.
    auto capture = std::make_shared<Capture>();
    const bool ran = runOnMessageThread ([capture, name, traceId, panelMode, extension]
    {
        // The first panel of the right mode that delivers a capture ends the search; one without a
        // free file or with a failed capture is passed over.
        for (auto* panel : TraceLibraryPanels::getAll())
        {
            if (panel->getMode() != panelMode)
                continue;
            const auto file = makeFreeTraceFile (juce::File (panel->GetSessionFolder()), name, extension);
            if (file == juce::File())
                continue;
            if (const auto captured = panel->CaptureNamed (file.getFileNameWithoutExtension(), traceId))
            {
                capture->traceId = captured->getId();
                // Taken from the captured trace, not from the file proposed above.
                capture->file = juce::File (captured->getFilePath());
                return;
            }
        }
    }, panelTimeoutMs);

    if (! ran || capture->traceId.isEmpty())
        return ApiWire::notServed;

    // An unreadable file does not fail the request: the client then gets TraceId without a file
    // block.
    juce::MemoryBlock bytes;
    if (capture->file.existsAsFile() && capture->file.loadFileAsData (bytes))
        appendFileBlock (blocks, bytes);
    reply.set ("TraceId", capture->traceId);
    return ApiWire::success;
}
