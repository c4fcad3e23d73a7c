/*
 * Drives the loading of a CLAP host's state stream into a real processor, with a fake stream and a
 * fake host that record what is asked of them. The fixture saves a state with editor height 700,
 * puts the processor back to the default height and remembers that state, so a load shows as 700
 * and a refusal as no change at all. load() passes the shared lock, buffer, stream and host to the
 * guard, and expectLoaded() or expectRefusedAndUntouched() checks the outcome; both also demand an
 * empty buffer and a free lock.
 */
#include "platform/clap/QLClapStateGuard.h"

#include "core/QLProcessor.h"
#include "core/QLXmlGuard.h"

#include "QLFailingAllocations.h"
#include "QLTestSupport.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
    /** A host stream over bytes, handing out at most what the reader asks for, with faults on request. */
    struct FakeStream
    {
        explicit FakeStream (const juce::MemoryBlock& data = {})
            : bytes (data)
        {
        }

        FakeStream (const FakeStream&) = delete; // the stream points at its owner

        juce::MemoryBlock bytes;
        size_t position = 0;
        int reads = 0;
        /** Read number (1-based) that reports an error, 0 for none. */
        int failingRead = 0;
        /** Read number (1-based) that reports one byte more than asked for (it copies no more), 0 for none. */
        int overReportingRead = 0;
        /** Never ends: every read fills the whole buffer. */
        bool endless = false;
        /** Called on every read, before anything is copied. */
        std::function<void()> onRead;

        QLClapInputStream stream { this, &FakeStream::read };

        // The read is counted first, so faults are matched against 1-based numbers and a throwing
        // onRead still counts. An error returns before anything is copied. At the end of the bytes
        // the result is 0, which a reader has to see before it knows the stream is over.
        static int64_t read (const QLClapInputStream* s, void* buffer, uint64_t size)
        {
            auto& self = *static_cast<FakeStream*> (s->context);
            ++self.reads;

            if (self.onRead)
                self.onRead();

            if (self.reads == self.failingRead)
                return -1;

            if (self.endless)
            {
                std::memset (buffer, 'x', (size_t) size);
                return (int64_t) size;
            }

            const auto count = std::min ((size_t) size, self.bytes.getSize() - self.position);

            // An empty block may have no data pointer, and memcpy must not get a null pointer even
            // for zero bytes.
            if (count > 0)
                std::memcpy (buffer, juce::addBytesToPointer (self.bytes.getData(), self.position), count);

            self.position += count;

            // Only the reported count is wrong: the copy stayed inside the buffer, so the test
            // sees how the count is handled, not memory damage.
            if (self.reads == self.overReportingRead)
                return (int64_t) size + 1;

            return (int64_t) count;
        }
    };

    /** A host recording its rescans, log lines and main-thread checks in the order they came. */
    struct FakeHost
    {
        std::vector<uint32_t> rescans;
        std::vector<std::pair<int32_t, std::string>> logLines;
        std::vector<std::string> calls;
        bool offersParams = true;
        bool offersLog = true;
        /** Replaces the recording main-thread check when set. */
        std::function<void (const char*)> checkMainThread;

        QLClapHostParams params { &rescan, &clear, &requestFlush };
        QLClapHostLog log { &logLine };

        // Built anew for each load, so the flags and functions a test has just changed take
        // effect. The pointers lead into this object, which has to outlive the load.
        QLClapStateGuard::Host access()
        {
            QLClapStateGuard::Host host;
            // The host pointer is just a token: of() turns it back into the FakeHost inside the
            // callbacks.
            host.host = reinterpret_cast<const QLClapHost*> (this);
            host.params = offersParams ? &params : nullptr;
            host.log = offersLog ? &log : nullptr;
            // The default check captures this object and is not kept in a member, so assigning a
            // fresh FakeHost() leaves no pointer to the temporary behind.
            host.checkMainThread = checkMainThread ? checkMainThread : [this] (const char* call) {
                calls.push_back (std::string ("check ") + call);
            };
            return host;
        }

        static FakeHost& of (const QLClapHost* host)
        {
            return *reinterpret_cast<FakeHost*> (const_cast<QLClapHost*> (host));
        }

        static void rescan (const QLClapHost* host, uint32_t flags)
        {
            of (host).rescans.push_back (flags);
            of (host).calls.push_back ("rescan");
        }

        static void clear (const QLClapHost* host, uint32_t, uint32_t) { of (host).calls.push_back ("clear"); }
        static void requestFlush (const QLClapHost* host) { of (host).calls.push_back ("request_flush"); }

        static void logLine (const QLClapHost* host, int32_t severity, const char* message)
        {
            of (host).logLines.emplace_back (severity, message);
            of (host).calls.push_back ("log");
        }
    };

    /** The framework's binary envelope around a text, as copyXmlToBinary writes it. */
    juce::MemoryBlock envelope (const std::string& text)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        // The length counts the closing zero byte: a text of 10 characters gets 11, and the block
        // is 8 + 11 = 19 bytes.
        out.writeInt ((int) text.size() + 1);
        out.write (text.data(), text.size());
        out.writeByte (0);
        // The stream may have grown the block beyond what was written; flushing cuts it to the
        // true size before it is returned.
        out.flush();
        return block;
    }

    /** A processor holding the default editor height, and a saved state of it with another height, so
        that any state that gets through shows in the processor. */
    class ClapStateGuardTest : public qltest::MessageThreadTest
    {
    protected:
        static constexpr int savedEditorHeight = 700;

        void SetUp() override
        {
            // The order matters: the state is saved at 700, then the height goes back to the
            // default before the comparison state is taken. 700 must differ from the default, or a
            // load could not be told from a refusal.
            processor.getManager().setEditorHeight (savedEditorHeight, false);
            processor.getStateInformation (saved);
            processor.getManager().setEditorHeight (QLManager::defaultEditorHeight, false);
            before = currentState();
        }

        juce::MemoryBlock currentState()
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            return state;
        }

        /** The saved state's element, changed by edit, wrapped again. */
        juce::MemoryBlock rewritten (const std::function<void (juce::XmlElement&)>& edit) const
        {
            // Parsed afresh on each call, so an edit never carries over into another case.
            auto xml = savedXml();
            edit (*xml);
            juce::MemoryBlock block;
            juce::AudioProcessor::copyXmlToBinary (*xml, block);
            return block;
        }

        std::unique_ptr<juce::XmlElement> savedXml() const
        {
            auto xml = QLXmlGuard::parseBinary (saved.getData(), saved.getSize());
            // ASSERT_NE returns without a value, so a function with a result has to use EXPECT_NE.
            EXPECT_NE (xml, nullptr);
            return xml;
        }

        std::string savedText() const
        {
            // The header is left out so that a test can put its own declaration and document type
            // in front.
            return savedXml()->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()).toStdString();
        }

        bool load (FakeStream& stream, size_t maxBytes = QLClapStateGuard::maxStateBytes)
        {
            return QLClapStateGuard::load (&processor, lock, buffer, &stream.stream, host.access(), maxBytes);
        }

        /** Whether another thread can take the guard's lock now. */
        bool lockIsFree()
        {
            // The attempt needs its own thread because a CriticalSection can be entered again by
            // the thread that holds it, which would make a lock still held look free. The lock is
            // left on the thread that took it, and join() makes the result ready to read.
            bool free = false;
            std::thread (
                [&]
                {
                    free = lock.tryEnter();
                    if (free)
                        lock.exit();
                })
                .join();
            return free;
        }

        void expectRefusedAndUntouched()
        {
            EXPECT_EQ (processor.getManager().getEditorHeight(), QLManager::defaultEditorHeight);
            // Compares the whole saved state, so a change elsewhere than in the editor height is
            // found too.
            EXPECT_EQ (currentState(), before);
            EXPECT_TRUE (host.rescans.empty());
            EXPECT_TRUE (host.logLines.empty());
            EXPECT_TRUE (buffer.empty());
            EXPECT_TRUE (lockIsFree());
        }

        void expectLoaded()
        {
            EXPECT_EQ (processor.getManager().getEditorHeight(), savedEditorHeight);
            EXPECT_TRUE (buffer.empty());
            EXPECT_TRUE (lockIsFree());
        }

        QLProcessor processor;
        juce::CriticalSection lock;
        std::vector<char> buffer;
        FakeHost host;
        juce::MemoryBlock saved, before;
    };
} // namespace

//==============================================================================
// Accepted states

TEST_F (ClapStateGuardTest, TheProcessorsOwnStateLoadsAndOneRescanOfValuesAndTextsFollows)
{
    ASSERT_GT (saved.getSize(), QLClapStateGuard::readChunkBytes); // read in several chunks
    FakeStream stream (saved);

    EXPECT_TRUE (load (stream));

    expectLoaded();
    // Saving again gives the same bytes, so the complete state arrived, not just the height.
    EXPECT_EQ (currentState(), saved);
    // 3 is 1 for values plus 2 for texts, asked for in a single call.
    EXPECT_EQ (host.rescans, (std::vector<uint32_t> { 3 }));
    EXPECT_EQ (host.calls, (std::vector<std::string> { "check params.rescan", "rescan" }));
    EXPECT_TRUE (host.logLines.empty());
}

TEST_F (ClapStateGuardTest, TagsInAnotherLetterCaseAreAccepted)
{
    struct Case
    {
        const char* root;
        const char* sequencer;
    };
    const Case cases[] = {
        { "QUENLARK.VELTRACE2_STATE", "sequencer" },
        { "Quenlark.Veltrace2_state", "sequencer" },
        { "quenlark.veltrace2_State", "SEQUENCER" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.root) + " / " + c.sequencer);
        // The previous case left the height at 700, with which expectLoaded() would pass without
        // any load.
        processor.getManager().setEditorHeight (QLManager::defaultEditorHeight, false);
        host.rescans.clear();

        FakeStream stream (rewritten (
            [&] (juce::XmlElement& xml)
            {
                xml.setTagName (c.root);
                xml.getChildByName ("sequencer")->setTagName (c.sequencer);
            }));

        EXPECT_TRUE (load (stream));
        expectLoaded();
        EXPECT_EQ (host.rescans, (std::vector<uint32_t> { 3 }));
    }
}

TEST_F (ClapStateGuardTest, AStreamOfExactlyTheLimitIsAcceptedOneByteMoreIsNot)
{
    // The refusal comes first because it is checked against the untouched processor; after the
    // accepted load the height would be 700. The limit itself is allowed: a stream of size bytes
    // passes with a limit of size and fails with size - 1.
    FakeStream tooLong (saved);
    EXPECT_FALSE (load (tooLong, saved.getSize() - 1));
    expectRefusedAndUntouched();

    FakeStream exact (saved);
    EXPECT_TRUE (load (exact, saved.getSize()));
    expectLoaded();
}

//==============================================================================
// Refused data

TEST_F (ClapStateGuardTest, ForeignOrMalformedDataIsRefusedAndChangesNothing)
{
    const auto text = savedText();
    // The faulty element goes inside the root, just before the sequencer, so the rest stays well
    // formed.
    const auto sequencerAt = text.find ("<sequencer");
    ASSERT_NE (sequencerAt, std::string::npos);

    auto withInvalidUtf8 = text;
    // 0xC3 opens a two-byte character and needs a byte from 0x80 to 0xBF next; 0x28 is not one.
    withInvalidUtf8.insert (sequencerAt, "<bad v=\"\xc3\x28\"/>");

    const auto withDoctype = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<!DOCTYPE quenlark.veltrace2_State [<!ENTITY e \"x\">]>\n"
                             + text;

    // The header still announces the full length, though only half the block is there.
    juce::MemoryBlock truncated (saved.getData(), saved.getSize() / 2);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };
    const Case cases[] = {
        { "no sequencer child",
          rewritten ([] (juce::XmlElement& xml) { xml.removeChildElement (xml.getChildByName ("sequencer"), true); }) },
        { "sequencer only as a grandchild", rewritten (
                                                [] (juce::XmlElement& xml)
                                                {
                                                    auto* sequencer = xml.getChildByName ("sequencer");
                                                    // Taken out without being deleted, since the wrapper
                                                    // becomes its new owner.
                                                    xml.removeChildElement (sequencer, false);
                                                    xml.createNewChildElement ("wrapper")->addChildElement (sequencer);
                                                }) },
        { "foreign root tag", rewritten ([] (juce::XmlElement& xml) { xml.setTagName ("SomethingElse"); }) },
        { "empty stream", {} },
        { "plain XML without the envelope", juce::MemoryBlock (text.data(), text.size()) },
        { "invalid UTF-8 in the envelope", envelope (withInvalidUtf8) },
        { "document type in the envelope", envelope (withDoctype) },
        { "truncated envelope", truncated },
        { "envelope header only", juce::MemoryBlock (saved.getData(), 8) },
    };

    // The envelopes built here are good ones apart from their fault.
    EXPECT_NE (QLXmlGuard::parseBinary (envelope (text).getData(), envelope (text).getSize()), nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeStream stream (c.bytes);

        EXPECT_FALSE (load (stream));
        expectRefusedAndUntouched();
    }
}

TEST_F (ClapStateGuardTest, BytesLeftInTheSharedBufferByASaveAreNotLoaded)
{
    // The buffer starts with a complete valid state, so only a load that clears it before reading
    // finds nothing in it.
    buffer.assign (static_cast<const char*> (saved.getData()),
                   static_cast<const char*> (saved.getData()) + saved.getSize());
    FakeStream empty;

    EXPECT_FALSE (load (empty));
    expectRefusedAndUntouched();
}

TEST_F (ClapStateGuardTest, NoProcessorOrNoStreamIsRefused)
{
    FakeStream stream (saved);
    EXPECT_FALSE (QLClapStateGuard::load (nullptr, lock, buffer, &stream.stream, host.access()));
    EXPECT_EQ (stream.reads, 0);

    EXPECT_FALSE (QLClapStateGuard::load (&processor, lock, buffer, nullptr, host.access()));

    QLClapInputStream noRead { &stream, nullptr };
    EXPECT_FALSE (QLClapStateGuard::load (&processor, lock, buffer, &noRead, host.access()));

    expectRefusedAndUntouched();
}

//==============================================================================
// Faults of the stream and of memory

TEST_F (ClapStateGuardTest, StreamFaultsRefuseTheStateAndReleaseTheLock)
{
    struct Case
    {
        const char* name;
        int faultyRead;
        std::function<void (FakeStream&, int)> fault;
    };
    // Rounds up: 10 bytes in chunks of 4 would give (10 + 3) / 4 = 3 reads with data, and the
    // fourth returns 0 for the end. endRead is that last read, so endRead - 1 is the final one
    // with data.
    const auto chunks = (saved.getSize() + QLClapStateGuard::readChunkBytes - 1) / QLClapStateGuard::readChunkBytes;
    const int endRead = int (chunks) + 1;
    const auto failAt = [] (FakeStream& s, int read) { s.failingRead = read; };
    const auto overReportAt = [] (FakeStream& s, int read) { s.overReportingRead = read; };
    const Case cases[] = {
        { "error on the first read", 1, failAt },
        { "error after the first chunk", 2, failAt },
        { "error in place of the end", endRead, failAt },
        { "the first read reports one byte more than asked", 1, overReportAt },
        { "the last read reports one byte more than asked", endRead - 1, overReportAt },
        { "a read throws", 1,
          [] (FakeStream& s, int) { s.onRead = [] { throw std::runtime_error ("host stream"); }; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeStream stream (saved);
        c.fault (stream, c.faultyRead);

        // Starts as true, so a load that throws before returning fails the check as well.
        bool result = true;
        EXPECT_NO_THROW (result = load (stream));
        EXPECT_FALSE (result);
        EXPECT_EQ (stream.reads, c.faultyRead); // reading stops at the fault
        expectRefusedAndUntouched();
    }
}

TEST_F (ClapStateGuardTest, AStreamThatNeverEndsIsRefusedAtTheLimit)
{
    static constexpr size_t limit = 64 * 1024;
    FakeStream endless;
    endless.endless = true;

    EXPECT_FALSE (load (endless, limit));
    // With chunks of 4096 bytes, 16 reads would fill the 65536 allowed, and the seventeenth would
    // go over; reading has to stop there.
    EXPECT_EQ (endless.reads, int (limit / QLClapStateGuard::readChunkBytes) + 1);
    expectRefusedAndUntouched();
}

TEST_F (ClapStateGuardTest, AFailedAllocationWhileReadingIsRefusedNotThrown)
{
    FakeStream stream (saved);
    bool result = true;
    int failures = 0;

    {
        // The buffer grows with the chunks read: its growth to half the state fails.
        const qltest::FailingAllocations failing (
            std::max<size_t> (2 * QLClapStateGuard::readChunkBytes, saved.getSize() / 2));
        EXPECT_NO_THROW (result = load (stream));
        // Read while the failures are still in force; the checks below save the state themselves
        // and need allocation to work again.
        failures = failing.failures();
    }

    // Without a failure that really happened, the refusal would prove nothing about allocation.
    EXPECT_GE (failures, 1);
    EXPECT_FALSE (result);
    expectRefusedAndUntouched();
}

TEST_F (ClapStateGuardTest, TheLockIsHeldWhileTheStreamIsRead)
{
    FakeStream stream (saved);
    std::vector<bool> freeDuringRead;
    // Runs on the loading thread in the middle of each read, while lockIsFree() tries from another
    // one.
    stream.onRead = [&] { freeDuringRead.push_back (lockIsFree()); };

    EXPECT_TRUE (load (stream));
    // With no reads recorded the count of 0 below would pass for nothing.
    ASSERT_FALSE (freeDuringRead.empty());
    EXPECT_EQ (std::count (freeDuringRead.begin(), freeDuringRead.end(), true), 0);
    expectLoaded();
}

//==============================================================================
// The host's parameters and log extensions

TEST_F (ClapStateGuardTest, AnIncompleteParametersExtensionGetsTheStateAndAMisbehavingLogLine)
{
    // Each case takes away one function; a single missing one is enough to leave the whole
    // extension unused.
    const std::vector<std::pair<const char*, void (*) (QLClapHostParams&)>> cases = {
        { "no request_flush", [] (QLClapHostParams& p) { p.requestFlush = nullptr; } },
        { "no clear", [] (QLClapHostParams& p) { p.clear = nullptr; } },
        { "no rescan", [] (QLClapHostParams& p) { p.rescan = nullptr; } },
    };

    for (const auto& [name, remove] : cases)
    {
        SCOPED_TRACE (name);
        processor.getManager().setEditorHeight (QLManager::defaultEditorHeight, false);
        // Clears the records and puts back the function the previous case removed.
        host = FakeHost();
        remove (host.params);
        FakeStream stream (saved);

        testing::internal::CaptureStderr();
        EXPECT_TRUE (load (stream));
        const auto errorOutput = testing::internal::GetCapturedStderr();

        expectLoaded();
        EXPECT_TRUE (host.rescans.empty());
        // 5 is CLAP's severity for a misbehaving host.
        EXPECT_EQ (host.logLines, (std::vector<std::pair<int32_t, std::string>> {
                                      { 5, "clap_host_params is partially implemented" } }));
        // No main-thread check and no rescan, even where the rescan function is present.
        EXPECT_EQ (host.calls, (std::vector<std::string> { "log" }));
        EXPECT_EQ (errorOutput, "");
    }
}

TEST_F (ClapStateGuardTest, WithoutALogFunctionTheLineGoesToStandardError)
{
    const std::vector<std::pair<const char*, void (*) (FakeHost&)>> cases = {
        { "no log extension", [] (FakeHost& h) { h.offersLog = false; } },
        { "log extension without its function", [] (FakeHost& h) { h.log.log = nullptr; } },
    };

    for (const auto& [name, remove] : cases)
    {
        SCOPED_TRACE (name);
        processor.getManager().setEditorHeight (QLManager::defaultEditorHeight, false);
        host = FakeHost();
        host.params.requestFlush = nullptr;
        remove (host);
        FakeStream stream (saved);

        testing::internal::CaptureStderr();
        EXPECT_TRUE (load (stream));
        const auto errorOutput = testing::internal::GetCapturedStderr();

        expectLoaded();
        EXPECT_TRUE (host.rescans.empty());
        EXPECT_TRUE (host.logLines.empty());
        EXPECT_EQ (errorOutput, "clap_host_params is partially implemented\n");
    }
}

TEST_F (ClapStateGuardTest, WithoutAParametersExtensionTheStateLoadsAndNothingElseHappens)
{
    host.offersParams = false;
    FakeStream stream (saved);

    testing::internal::CaptureStderr();
    EXPECT_TRUE (load (stream));
    const auto errorOutput = testing::internal::GetCapturedStderr();

    expectLoaded();
    // Not even the main-thread check is made, as it comes only ahead of a rescan.
    EXPECT_TRUE (host.calls.empty());
    EXPECT_EQ (errorOutput, "");
}

TEST_F (ClapStateGuardTest, AThrowingMainThreadCheckAfterTheHandOverStillReportsTheLoadedState)
{
    // The throw comes once the processor has the state, so only the rescan is lost and the result
    // stays true.
    host.checkMainThread = [] (const char*) { throw std::runtime_error ("not the main thread"); };
    FakeStream stream (saved);

    bool result = false;
    EXPECT_NO_THROW (result = load (stream));

    EXPECT_TRUE (result);
    expectLoaded();
    EXPECT_TRUE (host.rescans.empty());
}
