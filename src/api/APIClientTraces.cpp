// Requests 601 and 602: a stored trace renamed, or its file moved, on a peer's word.

#include "APIClient.h"

#include "api/ApiRequestValues.h"
#include "api/ApiTraceFiles.h"
#include "api/wire/ApiWire.h"
#include "app/SafeFiles.h"
#include "data/CDataMgr.h"
#include "traces/ITrace.h"
#include "commands/ITraceLibraryPanel.h"

namespace
{
/** The stored trace named by "TraceId", with the other key's non-empty value; null otherwise. */
std::shared_ptr<ITrace> findRequestedTrace (const juce::StringPairArray& request, const juce::String& key, juce::String& value)
{
    juce::String traceId;
    if (! getRequestValue (request, "TraceId", traceId) || traceId.isEmpty()
        || ! getRequestValue (request, key, value) || value.isEmpty())
        return nullptr;
    return CDataMgr::getInstance()->findTrace (traceId);
}

/** Writes the trace, under the file's name, as that file; the trace's name and path are put
    back when the write fails. */
bool writeAs (ITrace& trace, const juce::File& file)
{
    const auto oldName = trace.getName();
    const auto oldPath = trace.getFilePath();
    trace.setName (file.getFileNameWithoutExtension());
    if (trace.saveToFile (file.getFullPathName()))
        return true;
    trace.setName (oldName);
    trace.setFilePath (oldPath);
    file.deleteFile();
    return false;
}

/** The panels show the trace's new name and file; they live on the message thread. */
void tellPanels (std::shared_ptr<ITrace> trace)
{
    juce::MessageManager::callAsync ([trace]
    {
        for (auto* panel : TraceLibraryPanels::getAll())
            panel->showTraceChanged (trace);
    });
}
}

int APIClient::renameStoredTrace (const juce::StringPairArray& request)
{
    juce::String name;
    auto trace = findRequestedTrace (request, "Name", name);
    if (trace == nullptr || trace->getName() == name || ! vantor::SafeFiles::isPlainFileName (name))
        return ApiWire::badRequest;

    const juce::File oldFile (trace->getFilePath());
    if (trace->getFilePath().isEmpty() || ! oldFile.existsAsFile())
    {
        trace->setName (name);
        tellPanels (trace);
        return ApiWire::success;
    }

    const auto newFile = makeFreeTraceFile (oldFile.getParentDirectory(), name, oldFile.getFileExtension());
    if (newFile == juce::File() || ! writeAs (*trace, newFile))
        return ApiWire::badRequest;

    oldFile.deleteFile();
    tellPanels (trace);
    return ApiWire::success;
}

int APIClient::moveStoredTrace (const juce::StringPairArray& request)
{
    juce::String folderName;
    auto trace = findRequestedTrace (request, "Folder", folderName);
    if (trace == nullptr || trace->getFilePath().isEmpty())
        return ApiWire::badRequest;

    const juce::File oldFile (trace->getFilePath());
    const auto parent = oldFile.getParentDirectory();
    if (! oldFile.existsAsFile() || parent.getFileName() == folderName)
        return ApiWire::badRequest;

    const auto folder = vantor::SafeFiles::resolveChildFile (parent, folderName);
    if (folder == juce::File() || (! folder.isDirectory() && ! folder.createDirectory().wasOk()) || ! folder.isDirectory())
        return ApiWire::badRequest;

    const auto newFile = makeFreeTraceFile (folder, oldFile.getFileNameWithoutExtension(), oldFile.getFileExtension());
    if (newFile == juce::File() || ! writeAs (*trace, newFile))
        return ApiWire::badRequest;

    oldFile.deleteFile();
    tellPanels (trace);
    return ApiWire::success;
}
