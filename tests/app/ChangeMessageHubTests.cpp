/*
 * Checks how change messages reach their listeners, directly through ChangeMessageHub and later
 * through CChangeMessageInvoker. Recording listeners append to one event list per test, so its
 * order is the order of delivery. A send from the message thread delivers before it returns; a
 * send from a worker is queued, and the test has to run the message loop before it looks. Tests
 * that use the shared hub finish by setting the instance to null, so that it does not keep
 * pointers to their local listeners.
 */
#include "app/ChangeMessageHub.h"

#include "TestSupport.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
struct Event
{
    juce::String who;
    juce::String meas;
    bool onMessageThread;
};

// Keeps a reference to the log, which must outlive the listener. The log has no lock: this relies
// on deliveries running on the message thread, where the tests also read it.
struct RecordingListener : IChangeMessageListener
{
    RecordingListener (juce::String n, std::vector<Event>& log) : name (std::move (n)), events (log) {}

    void changeMessageReceived (const CChangeMsg& message) override
    {
        // Recorded before onReceive runs, so a callback that changes the registrations cannot lose
        // the event that triggered it.
        events.push_back ({ name, message.getValue ("Meas"), juce::MessageManager::getInstance()->isThisTheMessageThread() });
        if (onReceive)
            onReceive();
    }

    juce::String name;
    std::vector<Event>& events;
    std::function<void()> onReceive;
};

/** Collects what is written to the log while it lives. */
struct CapturingLogger : juce::Logger
{
    CapturingLogger() { juce::Logger::setCurrentLogger (this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override
    {
        // A worker may log while the test thread reads, so both sides take the lock; getLines
        // returns a copy made under it.
        const juce::ScopedLock sl (lock);
        lines.add (message);
    }
    juce::StringArray getLines() { const juce::ScopedLock sl (lock); return lines; }

    juce::CriticalSection lock;
    juce::StringArray lines;
};

CChangeMsg makeMessage (const juce::String& meas)
{
    CChangeMsg message (CChangeMsg::kindMeasurement);
    message.setValue ("Meas", meas);
    return message;
}

juce::String names (const std::vector<Event>& events)
{
    juce::StringArray result;
    for (const auto& e : events)
        result.add (e.who);
    return result.joinIntoString (",");
}

// Two of the three keys differ only in case, so two properties remain and the later value wins. A
// missing key reads as an empty string.
TEST (CChangeMsg, KeysIgnoreCaseAndReplaceValues)
{
    CChangeMsg message (CChangeMsg::kindConfiguration);
    message.setValue ("Groups", "GroupCreated");
    message.setValue ("GROUPS", "GroupDeleted");
    message.setValue ("ChangeSource", "Tab 1");

    EXPECT_EQ (message.getKind(), 2);
    EXPECT_EQ (message.getValue ("groups"), "GroupDeleted");
    EXPECT_EQ (message.getProperties().size(), 2u);
    EXPECT_EQ (message.getValue ("Missing"), "");
}

TEST (ChangeMessageHub, DeliversInRegistrationOrderOnTheMessageThread)
{
    ChangeMessageHub hub;
    std::vector<Event> events;
    RecordingListener a ("a", events), b ("b", events), c ("c", events);
    hub.addListener (&a);
    hub.addListener (&b);
    hub.addListener (&c);
    hub.addListener (&a);

    hub.sendChangeMessage (makeMessage ("1:Spectrum"));
    EXPECT_EQ (names (events), "a,b,c,a") << "synchronous, duplicates kept";

    hub.removeListener (&a);
    events.clear();
    hub.sendChangeMessage (makeMessage ("x"));
    EXPECT_EQ (names (events), "b,c") << "one removal removes both entries";
}

// When a leaves the list during its own call, b moves into its place. A loop that simply went on
// to the next index would skip b.
TEST (ChangeMessageHub, AListenerThatRemovesItselfDoesNotHideTheNextOne)
{
    ChangeMessageHub hub;
    std::vector<Event> events;
    RecordingListener a ("a", events), b ("b", events), c ("c", events);
    a.onReceive = [&] { hub.removeListener (&a); };
    hub.addListener (&a);
    hub.addListener (&b);
    hub.addListener (&c);

    hub.sendChangeMessage (makeMessage ("x"));
    EXPECT_EQ (names (events), "a,b,c");
}

// Registrations change in the middle of a delivery: a listener removed before its turn must not be
// called, and one added meanwhile first hears the next message.
TEST (ChangeMessageHub, ListenersChangedDuringDeliveryTakeEffectSafely)
{
    ChangeMessageHub hub;
    std::vector<Event> events;
    auto removed = std::make_unique<RecordingListener> ("removed", events);
    RecordingListener first ("first", events), added ("added", events);
    first.onReceive = [&]
    {
        // The check lets this happen once; the second message must not add the listener again.
        if (removed != nullptr)
        {
            // Unregistering comes before deletion, so the hub is never left with a pointer to a
            // dead listener.
            hub.removeListener (removed.get());
            removed.reset();  // gone before its turn comes
            hub.addListener (&added);
        }
    };
    hub.addListener (&first);
    hub.addListener (removed.get());

    hub.sendChangeMessage (makeMessage ("x"));
    EXPECT_EQ (names (events), "first");

    events.clear();
    hub.sendChangeMessage (makeMessage ("y"));
    EXPECT_EQ (names (events), "first,added");
}

TEST (ChangeMessageHub, AHandlerWaitingForALockThatARegisteringThreadHoldsIsNotBlockedByTheHub)
{
    // The shape of the data manager's lock: a worker holds it while it registers a listener,
    // and a handler takes it. The hub must not hold its own lock around the handler.
    ChangeMessageHub hub;
    std::vector<Event> events;
    RecordingListener waiting ("waiting", events), late ("late", events);
    juce::CriticalSection ownLock;
    juce::WaitableEvent locked, delivering;
    bool handlerGotTheLock = false;
    waiting.onReceive = [&]
    {
        delivering.signal();
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        // Trying with a deadline instead of blocking turns a deadlock into a failed expectation
        // after 5 s, not a test that hangs.
        while (! (handlerGotTheLock = ownLock.tryEnter()) && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (1);
        if (handlerGotTheLock)
            ownLock.exit();
    };
    hub.addListener (&waiting);

    std::thread worker ([&]
    {
        // The worker takes the lock before it signals, and the test sends only after that signal,
        // so the handler cannot get the lock first.
        const juce::ScopedLock sl (ownLock);
        locked.signal();
        // Waits until the handler is running, so that addListener falls into the delivery while
        // ownLock is still held.
        delivering.wait (5000);
        hub.addListener (&late);
    });
    EXPECT_TRUE (locked.wait (5000));
    hub.sendChangeMessage (makeMessage ("x"));
    worker.join();
    EXPECT_TRUE (handlerGotTheLock) << "the worker was stuck in addListener behind the delivery";

    // Whether late already heard the first message is left open; only the next delivery is checked
    // for both.
    events.clear();
    hub.sendChangeMessage (makeMessage ("y"));
    EXPECT_EQ (names (events), "waiting,late");
}

TEST (ChangeMessageHub, MessagesFromAWorkerArriveLaterOnTheMessageThread)
{
    std::vector<Event> events;
    RecordingListener a ("a", events), b ("b", events);
    auto* hub = ChangeMessageHub::getInstance();
    hub->addListener (&a);
    hub->addListener (&b);

    CapturingLogger logger;
    std::atomic<bool> returned { false };
    juce::Thread::launch ([&]
    {
        hub->sendChangeMessage (makeMessage ("7:Response"));
        returned = true;
    });

    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return events.size() == 2; }));
    EXPECT_TRUE (returned.load());
    EXPECT_EQ (names (events), "a,b");
    for (const auto& e : events)
    {
        EXPECT_TRUE (e.onMessageThread);
        EXPECT_EQ (e.meas, "7:Response");
    }
    // Exactly one line is expected: the warning is logged once per message, not once per listener.
    EXPECT_EQ (logger.getLines(), juce::StringArray ("a change message came in on the wrong thread"));

    ChangeMessageHub::setInstance (nullptr);
}

// The message is queued but not yet delivered when its hub goes away, because this thread does not
// run the loop in between.
TEST (ChangeMessageHub, PostedMessagesForADeletedHubAreDropped)
{
    std::vector<Event> events;
    RecordingListener a ("a", events);
    ChangeMessageHub::getInstance()->addListener (&a);

    CapturingLogger logger;
    auto* hub = ChangeMessageHub::getInstance();
    juce::WaitableEvent sent;
    juce::Thread::launch ([&] { hub->sendChangeMessage (makeMessage ("x")); sent.signal(); });
    // Wait until the message has really been sent; otherwise the hub could be replaced while the
    // worker is still using it.
    ASSERT_TRUE (sent.wait (5000));
    ChangeMessageHub::setInstance (nullptr);
    // Gives a message that was wrongly kept the time to show up before the list is checked.
    vantor::test::runMessageLoopFor (50);
    EXPECT_TRUE (events.empty());
}

TEST (CChangeMessageInvoker, DeliversACopyLaterAndSkipsDeletedListeners)
{
    std::vector<Event> events;
    RecordingListener kept ("kept", events);
    auto gone = std::make_unique<RecordingListener> ("gone", events);

    EXPECT_EQ (CChangeMessageInvoker::create (nullptr, nullptr), nullptr);

    {
        auto message = makeMessage ("3:Spectrum");
        CChangeMessageInvoker::create (&kept, &message)->post();
        CChangeMessageInvoker::create (gone.get(), &message)->post();
    }  // the sender's message is gone: the invoker holds its own copy
    // Deleted between posting and delivery, without any notice to the invoker, which has to find
    // out by itself.
    gone.reset();
    EXPECT_TRUE (events.empty()) << "nothing happens inside the sender's call";

    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return ! events.empty(); }));
    // Runs on after the first event, so a late call for the deleted listener would still be seen.
    vantor::test::runMessageLoopFor (20);
    ASSERT_EQ (names (events), "kept");
    EXPECT_EQ (events[0].meas, "3:Spectrum");
}

// The return value tells a handler what to do: false on the message thread, so it carries on
// itself; true on another thread, where the message has been queued for the same listener.
TEST (CChangeMessageInvoker, RepostsOnlyOffTheMessageThread)
{
    std::vector<Event> events;
    RecordingListener listener ("listener", events);
    const auto message = makeMessage ("7:Transfer");
    EXPECT_FALSE (CChangeMessageInvoker::repostOffMessageThread (listener, message));

    std::atomic<bool> reposted { false };
    juce::WaitableEvent done;
    juce::Thread::launch ([&] { reposted = CChangeMessageInvoker::repostOffMessageThread (listener, message); done.signal(); });
    // The worker uses locals of this test by reference, so it must be finished with them before
    // the test goes on.
    ASSERT_TRUE (done.wait (5000));
    EXPECT_TRUE (reposted);
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return ! events.empty(); }));
    EXPECT_EQ (events[0].meas, "7:Transfer");
    EXPECT_TRUE (events[0].onMessageThread);
}
}
