#pragma once

#include "api/client/IApiConnection.h"
#include "app/ISignalGeneratorModel.h"

#include <memory>

/** The signal generator of the server a client window is connected to, as the window's
    generator controls see it: every call goes over the window's connection (and may wait up
    to its reply time), and the compact size of the generator block is the program's global
    generator model's, shared with it.

    Properties as ISignalGeneratorModel says, except that a disconnected connection, an id that
    is not an integer or (for set) a void or mistyped value answers notHandled; the compact
    property is answered by the global model. The model has no section of its own. Message
    thread. */
class ApiSignalGeneratorModel : public ISignalGeneratorModel,
                                private IDataModel::Listener
{
public:
    /** A model over the connection and the global model (neither owned; both must outlive it),
        listening to the global model for its compact value. */
    static std::unique_ptr<ApiSignalGeneratorModel> create (IApiConnection& connection, ISignalGeneratorModel& globalModel);
    ~ApiSignalGeneratorModel() override;

    /** False while not connected, else the server's generator state. */
    bool isRunning() override;
    /** Switches the server's generator and tells the listeners; nothing while not connected. */
    void turnOn() override;
    void turnOff() override;
    juce::String getName() override;
    /** The server's level in dB as it reports it. */
    float getLevel() override;
    /** Sends the level (dB) to the server and tells the listeners. */
    void setLevel (float decibels) override;
    bool isCompact() override;
    void setCompact (bool shouldBeCompact) override;

    int getProperty (const juce::var& id, juce::var& value) override;
    int setProperty (const juce::var& id, const juce::var& value) override;

private:
    ApiSignalGeneratorModel (IApiConnection& connection, ISignalGeneratorModel& globalModel);
    void modelChanged (IDataModel* model) override;

    IApiConnection& connection;
    ISignalGeneratorModel& globalModel;
    bool compact;
};
