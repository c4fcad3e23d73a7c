/*
 * Keeps the table that ties controller and note numbers to controls and turns incoming MIDI into
 * control changes. Edits are made under the lock and then published as atomic words;
 * acquireRealtimeTable copies these into the snapshot that processMidiMessage matches against, so
 * matching does not need the lock. A match acts at once through performRealtimeAction or is left
 * in a ring buffer or a latest-value word for handleQueuedActions. Learning uses both directions:
 * startMidiLearn arms a word, the next fitting message is captured instead of matched, and
 * handleQueuedActions completes the assignment.
 */
#include "core/QLMidiMappingsManager.h"

#include "core/QLConstants.h"
#include "core/QLManager.h"
#include "core/QLPlayhead.h"
#include "core/QLProcessor.h"
#include "sequencer/QLSequencer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    const juce::String mappingsTag { "MidiMappings" };
    const juce::String mappingTag { "Mapping" };
    const juce::String channelAttribute { "midiInputChannel" };

    /** The decimal integer at the start of a text, after white space and an optional sign; 0 without
        digits. Saturates instead of overflowing. */
    int leadingInteger (const juce::String& text) noexcept
    {
        // The text " -12ab" gives -12. Holding the value at 2147483648, one above the largest int,
        // keeps the 64-bit product from overflowing on a long run of digits and still lets a
        // negated value reach the smallest int; the final limit brings a positive one down to
        // 2147483647.
        auto p = text.getCharPointer().findEndOfWhitespace();
        const bool negative = *p == '-';

        if (*p == '-' || *p == '+')
            ++p;

        constexpr auto limit = juce::int64 (std::numeric_limits<int>::max()) + 1;
        juce::int64 value = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
            value = std::min (limit, value * 10 + juce::int64 (*p - '0'));

        return int (juce::jlimit (juce::int64 (std::numeric_limits<int>::min()),
                                  juce::int64 (std::numeric_limits<int>::max()), negative ? -value : value));
    }

    const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tag)
    {
        for (auto* child : parent.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (tag))
                return child;

        return nullptr;
    }
} // namespace

//==============================================================================
QLMidiMappingsManager::QLMidiMappingsManager (QLManager& m)
    : manager (m)
{
    for (int i = 0; i < numMappings; ++i)
    {
        // A row's controlIndex equals its position in the array. Conflict handling relies on this,
        // because it passes an entry's controlIndex back as an index.
        auto& entry = mappings[size_t (i)];
        entry.controlIndex = i;
        entry.controlId = getControlId (i);
    }

    for (auto& word : realtimeWords)
        word.store (0);

    // Publishing and then acquiring gives audioSide a complete table before the first message is
    // matched.
    publishRealtimeTable();
    acquireRealtimeTable();
}

QLMidiMappingsManager::~QLMidiMappingsManager()
{
    // Empties the weak references held by popup callbacks, so an answer given after destruction
    // finds no owner and does nothing.
    masterReference.clear();
}

//==============================================================================
const juce::String& QLMidiMappingsManager::getControlId (int index)
{
    // Built once, on first use. The second loop takes the rows of both effect slots from their own
    // tables and overwrites whatever the first loop put there.
    static const auto ids = []
    {
        std::array<juce::String, numMappings> result;

        for (const auto& info : QLControlIDs::table)
            if (info.mappingRow >= 0)
                result[size_t (info.mappingRow)] = info.identifier;

        for (size_t slot = 0; slot < 2; ++slot)
            for (size_t control = 0; control < 7; ++control)
                result[size_t (QLControlIDs::effectControlMappingRows[slot][control])] =
                    QLControlIDs::effectControlIds[slot][control];

        return result;
    }();

    static const juce::String none;
    return isValidIndex (index) ? ids[size_t (index)] : none;
}

bool QLMidiMappingsManager::isMappable (int index) noexcept
{
    if (! isValidIndex (index))
        return false;

    // These 13 rows keep their places so that the other indices stay fixed, but learning, saving,
    // loading and the conflict search pass over them. They are also absent from scanOrder, so a
    // number set on one of them by index never acts.
    const bool secondDrive = index >= 38 && index <= 43;
    const bool secondEffect = (index >= 72 && index <= 75) || (index >= 79 && index <= 81);
    return ! (secondDrive || secondEffect);
}

juce::String QLMidiMappingsManager::getControlDisplayName (const juce::String& controlId)
{
    for (size_t slot = 0; slot < 2; ++slot)
    {
        const auto prefix = "Effect" + juce::String (int (slot) + 1);

        if (controlId == QLControlIDs::effectControlIds[slot][2])
            return prefix + " Lo-Fi Rate";

        if (controlId == QLControlIDs::effectControlIds[slot][3])
            return prefix + " Lo-Fi Tone";
    }

    return controlId.replaceCharacter ('_', ' ');
}

// The controller number takes bits 0 to 7 and the note bits 8 to 15, with the mode in a separate
// bit. Controller 7 and note 60 in note mode give 7 + 60 * 256 = 15367. A number such as 200 or -1
// becomes unassignedByte here, while the entry itself keeps it as given.
uint32_t QLMidiMappingsManager::packMapping (const QLMidiMapping& mapping) noexcept
{
    // Compared unsigned so negative numbers also fall outside 0..127.
    const auto byteOf = [] (int number) { return unsigned (number) <= 127u ? uint32_t (number) : unassignedByte; };
    return byteOf (mapping.cc) | (byteOf (mapping.note) << 8) | (mapping.ccMode ? ccModeBit : 0u);
}

//==============================================================================
void QLMidiMappingsManager::setMidiInputChannel (int channel)
{
    // Changes are noted under the lock and announced after it is released, so listeners run
    // without this method holding it. The other setters follow the same order.
    Notices notices;

    {
        const juce::ScopedLock sl (lock);
        notices.channel = storeChannel (channel);

        if (notices.channel)
            publishRealtimeTable();
    }

    notify (notices);
}

// Clears both numbers of every row but keeps each row's ccMode and the input channel. A learn in
// progress is cancelled too, so a message captured earlier cannot refill a row after the reset.
void QLMidiMappingsManager::resetMappingsList()
{
    {
        const juce::ScopedLock sl (lock);

        for (auto& entry : mappings)
            entry.cc = entry.note = QLMidiMapping::unassigned;

        endLearning();
        publishRealtimeTable();
    }

    notify ({ false, true });
}

void QLMidiMappingsManager::setCCModeActiveWithIndex (int index, bool ccMode)
{
    if (! isValidIndex (index))
        return;

    {
        const juce::ScopedLock sl (lock);
        auto& entry = mappings[size_t (index)];

        // An unchanged value returns before publishing, so listeners are not told about an edit
        // that did nothing.
        if (entry.ccMode == ccMode)
            return;

        entry.ccMode = ccMode;
        publishRealtimeTable();
    }

    notify ({ false, true });
}

void QLMidiMappingsManager::setControllerCC (int index, int cc)
{
    if (! isValidIndex (index))
        return;

    {
        const juce::ScopedLock sl (lock);
        auto& entry = mappings[size_t (index)];

        if (entry.cc == cc)
            return;

        entry.cc = cc;
        publishRealtimeTable();
    }

    notify ({ false, true });
}

void QLMidiMappingsManager::setControllerNote (int index, int note)
{
    if (! isValidIndex (index))
        return;

    {
        const juce::ScopedLock sl (lock);
        auto& entry = mappings[size_t (index)];

        if (entry.note == note)
            return;

        entry.note = note;
        publishRealtimeTable();
    }

    notify ({ false, true });
}

// Forgets the controller and the note, not just the live one, and cancels a learn in progress
// whichever row it was started for. Listeners are told even if the row was already unassigned.
void QLMidiMappingsManager::clearMidiAssignment (int index)
{
    if (! isValidIndex (index))
        return;

    {
        const juce::ScopedLock sl (lock);
        auto& entry = mappings[size_t (index)];
        entry.cc = entry.note = QLMidiMapping::unassigned;
        publishRealtimeTable();
        endLearning();
    }

    notify ({ false, true });
}

// Does not look for another row with the same number; the conflict check belongs to completeLearn.
// If two rows do share a number, the one earlier in scanOrder acts.
void QLMidiMappingsManager::assignControllerNumber (int index, int number, bool isCC)
{
    if (! isValidIndex (index))
        return;

    {
        const juce::ScopedLock sl (lock);
        storeAssignment (index, number, isCC);
        publishRealtimeTable();
    }

    notify ({ false, true });
}

//==============================================================================
void QLMidiMappingsManager::startMidiLearn (int controlIndex)
{
    if (! isMappable (controlIndex))
        return;

    const juce::ScopedLock sl (lock);
    learnControlIndex = controlIndex;
    learning = true;
    // The new count makes any capture from an earlier learn stale. It sits above the low byte,
    // which holds the index plus one so that an armed word differs from 0, the value for not
    // armed: count 5 and index 23 give 5 * 256 + 24 = 1304.
    const auto counter = juce::int64 (learnCounter.fetch_add (1) + 1);
    armedLearn.store (counter * 256 + controlIndex + 1);
}

void QLMidiMappingsManager::addMappingToList (int number, bool isCC)
{
    Notices notices;
    std::optional<Conflict> conflict;

    {
        const juce::ScopedLock sl (lock);
        conflict = completeLearn (number, isCC, notices);
    }

    // The popup is opened outside the lock as well, after the listeners have been told.
    notify (notices);

    if (conflict)
        askToOverwrite (*conflict);
}

// The caller must hold the lock and afterwards send the notices and handle a returned conflict.
// Learning ends in either case, but on a conflict the table stays untouched until the user
// answers.
std::optional<QLMidiMappingsManager::Conflict> QLMidiMappingsManager::completeLearn (int number, bool isCC,
                                                                                     Notices& notices)
{
    if (learnControlIndex < 0 || ! learning)
        return {};

    std::optional<Conflict> conflict;

    for (const auto& entry : mappings)
    {
        // Only rows in the same mode can clash: controller 7 and note 7 live side by side, and a
        // number stored for a row's inactive mode is ignored.
        if (entry.controlIndex == learnControlIndex || ! isMappable (entry.controlIndex) || entry.ccMode != isCC)
            continue;

        if (number != QLMidiMapping::unassigned && entry.getLiveNumber() == number)
        {
            conflict = Conflict { entry.controlIndex, learnControlIndex, number, isCC };
            break;
        }
    }

    if (! conflict && isValidIndex (learnControlIndex))
    {
        storeAssignment (learnControlIndex, number, isCC);
        publishRealtimeTable();
        notices.mappings = true;
    }

    endLearning();
    return conflict;
}

void QLMidiMappingsManager::askToOverwrite (const Conflict& conflict)
{
    // The answer may come after this object is gone: the callback keeps only a weak reference.
    juce::WeakReference<QLMidiMappingsManager> self (this);

    manager.getPopupController().addPopupMessage (
        QLPopupType::controllerMapped, getControlDisplayName (getControlId (conflict.conflictingIndex)),
        [self, conflict] (int answer)
        {
            if (answer != 1)
                return;

            if (auto* owner = self.get())
            {
                // Answer 1 moves the number: the old row loses both its controller and its note,
                // then the learned row takes the number. With another answer both rows stay as
                // they were.
                owner->clearMidiAssignment (conflict.conflictingIndex);
                owner->assignControllerNumber (conflict.learnedIndex, conflict.number, conflict.isCC);
            }
        });
}

//==============================================================================
void QLMidiMappingsManager::saveToXml (juce::XmlElement* parent, bool preset)
{
    // Mappings belong to the full state, not to presets, so saving a preset writes nothing here
    // and loading one leaves the current mappings alone.
    if (preset || parent == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    auto* element = parent->createNewChildElement (mappingsTag);
    element->setAttribute ("version", "1");

    for (const auto& entry : mappings)
    {
        // Rows without a number are left out; loading clears both numbers of every row first, so
        // an absent row comes back unassigned.
        if (! isMappable (entry.controlIndex)
            || (entry.cc == QLMidiMapping::unassigned && entry.note == QLMidiMapping::unassigned))
            continue;

        auto* child = element->createNewChildElement (mappingTag);
        child->setAttribute ("name", entry.controlId);
        child->setAttribute ("cId", entry.controlIndex);

        if (entry.cc != QLMidiMapping::unassigned)
            child->setAttribute ("cc", entry.cc);

        if (entry.note != QLMidiMapping::unassigned)
            child->setAttribute ("note", entry.note);

        child->setAttribute ("ccMode", entry.ccMode ? 1 : 0);
    }

    // The channel goes on the parent, not on the mappings element, and loadFromXml looks for it
    // there.
    parent->setAttribute (channelAttribute, midiInputChannel);
}

void QLMidiMappingsManager::loadFromXml (const juce::XmlElement* parent, bool preset)
{
    if (parent == nullptr)
        return;

    Notices notices;

    {
        const juce::ScopedLock sl (lock);

        if (preset)
            return;

        // Without a mappings element the table is kept, though learning still ends and the channel
        // is still read. With one, the old numbers are cleared even if its version is not
        // accepted, so an element of version 2 leaves every row unassigned. A missing version
        // counts as accepted.
        if (const auto* element = findChildIgnoringCase (*parent, mappingsTag))
        {
            const bool accepted =
                ! element->hasAttribute ("version") || leadingInteger (element->getStringAttribute ("version")) == 1;

            for (auto& entry : mappings)
                entry.cc = entry.note = QLMidiMapping::unassigned;

            if (accepted)
            {
                for (const auto* child : element->getChildIterator())
                {
                    const auto name = child->getStringAttribute ("name");

                    if (name.isEmpty())
                        continue;

                    // Rows are found by name alone; the stored cId is not consulted. If a name
                    // occurs twice, the later element replaces the values of the earlier one.
                    const auto entry = std::find_if (mappings.begin(), mappings.end(),
                                                     [&name] (const QLMidiMapping& m) { return m.controlId == name; });

                    if (entry == mappings.end() || ! isMappable (entry->controlIndex))
                        continue;

                    const auto readNumber = [child] (const char* attribute)
                    {
                        return child->hasAttribute (attribute) ? leadingInteger (child->getStringAttribute (attribute))
                                                               : QLMidiMapping::unassigned;
                    };

                    entry->cc = readNumber ("cc");
                    entry->note = readNumber ("note");
                    entry->ccMode = child->getBoolAttribute ("ccMode", true);
                }
            }
        }

        endLearning();
        // A missing channel attribute reads as 0, which accepts every channel.
        notices.channel = storeChannel (leadingInteger (parent->getStringAttribute (channelAttribute)));
        publishRealtimeTable();
        notices.mappings = true;
    }

    notify (notices);
}

//==============================================================================
QLMidiMapping QLMidiMappingsManager::getMapping (int index) const
{
    if (! isValidIndex (index))
    {
        // An invalid index yields an unassigned mapping whose controlIndex is -1, so callers can
        // tell it from a real row.
        QLMidiMapping none;
        none.controlIndex = -1;
        return none;
    }

    const juce::ScopedLock sl (lock);
    return mappings[size_t (index)];
}

int QLMidiMappingsManager::getMidiInputChannel() const
{
    const juce::ScopedLock sl (lock);
    return midiInputChannel;
}

bool QLMidiMappingsManager::isLearning() const
{
    const juce::ScopedLock sl (lock);
    return learning;
}

int QLMidiMappingsManager::getLearnControlIndex() const
{
    const juce::ScopedLock sl (lock);
    return learnControlIndex;
}

//==============================================================================
void QLMidiMappingsManager::publishRealtimeTable() noexcept
{
    // Odd while writing; the reader keeps its old snapshot when it sees an odd or changed count.
    realtimeSequence.fetch_add (1);

    for (size_t i = 0; i < mappings.size(); ++i)
        realtimeWords[i].store (packMapping (mappings[i]));

    realtimeChannel.store (midiInputChannel);
    realtimeSequence.fetch_add (1);
}

// Tries once and never waits: on a clash audioSide keeps its previous complete table and a later
// call can pick up the new one. The words go into a local copy first, so a half-read table never
// reaches audioSide. As audioSide is an ordinary member, this must not run at the same time as
// processMidiMessage.
void QLMidiMappingsManager::acquireRealtimeTable() noexcept
{
    const auto before = realtimeSequence.load();

    if ((before & 1) != 0)
        return;

    RealtimeTable copy;

    for (size_t i = 0; i < copy.words.size(); ++i)
        copy.words[i] = realtimeWords[i].load();

    copy.channel = realtimeChannel.load();

    if (realtimeSequence.load() == before)
        audioSide = copy;
}

void QLMidiMappingsManager::endLearning() noexcept
{
    // A capture still on its way from the audio thread carries the old count and is dropped.
    learnCounter.fetch_add (1);
    armedLearn.store (0);
    learning = false;
}

bool QLMidiMappingsManager::storeChannel (int channel) noexcept
{
    // Anything below 1 becomes 0, meaning all channels, and larger numbers stop at maxChannel. The
    // result says whether the stored channel changed.
    const auto clamped = channel < 1 ? 0 : std::min (channel, maxChannel);

    if (clamped == midiInputChannel)
        return false;

    midiInputChannel = clamped;
    return true;
}

void QLMidiMappingsManager::storeAssignment (int index, int number, bool isCC) noexcept
{
    // The number for the other mode stays stored: learning note 60 on a row with controller 7
    // keeps the 7, which is live again once ccMode is switched back.
    auto& entry = mappings[size_t (index)];
    (isCC ? entry.cc : entry.note) = number;
    entry.ccMode = isCC;
}

void QLMidiMappingsManager::notify (Notices notices)
{
    // The channel is read again for each listener, so one told late gets the current value. That
    // read takes the lock for a moment.
    if (notices.channel)
        listeners.call ([this] (Listener& l) { l.midiInputChannelChanged (getMidiInputChannel()); });

    if (notices.mappings)
        listeners.call ([] (Listener& l) { l.mappingsChanged(); });
}

//==============================================================================
bool QLMidiMappingsManager::captureLearn (int number, bool isCC) noexcept
{
    // The exchange lets a single message claim the armed word; the next one finds 0 and is matched
    // normally.
    const auto armed = armedLearn.exchange (0);

    if (armed == 0)
        return false;

    // The armed word moves up 16 bits above the number and two flag bits; bit 0 marks a controller
    // and bit 1 is always set. Armed word 1304 with controller 74 gives 1304 * 65536 + 74 * 256 +
    // 3 = 85477891, which unpacks to count 5, index 23 and number 74.
    learnResult.store (armed * 65536 + number * 256 + (isCC ? 3 : 2));
    return true;
}

void QLMidiMappingsManager::completeCapturedLearn()
{
    const auto result = learnResult.exchange (0);

    if (result == 0)
        return;

    Notices notices;
    std::optional<Conflict> conflict;

    {
        const juce::ScopedLock sl (lock);
        // The count, the learning flag and the index must all still fit. If learning was cancelled
        // or restarted after the capture, the result is dropped and a newer learn goes on.
        const bool current =
            (result >> 24) == learnCounter.load() && learning && int ((result >> 16) & 0xff) - 1 == learnControlIndex;

        if (! current)
            return;

        conflict = completeLearn (int ((result >> 8) & 0x7f), (result & 1) != 0, notices);
    }

    notify (notices);

    if (conflict)
        askToOverwrite (*conflict);
}

namespace
{
    /** Controls in the order the matcher tries them; the first entry answering a number acts. */
    constexpr std::array<int, 72> scanOrder { 68, 69, 70, 71, 76, 77, 78, 8,  9,  13, 1,  2,  3,  4,  5,  7,  10, 20,
                                              11, 12, 15, 16, 17, 18, 14, 19, 21, 22, 23, 24, 25, 26, 27, 31, 30, 28,
                                              29, 83, 84, 32, 33, 34, 35, 36, 37, 44, 62, 61, 63, 64, 65, 66, 67, 82,
                                              0,  6,  45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60 };

    // queueAction and handleQueuedActions treat these four apart: 13 and 18 keep only their latest
    // value outside the queue, while 15 and 27 are queued but dropped if the sequencer's clock
    // generation has changed by the time they are handled.
    constexpr int complexityIndex = 13;
    constexpr int globalRandomIndex = 15;
    constexpr int instantIndex = 18;
    constexpr int stepValueIndex = 27;

    constexpr float minFilterHz = 20.0f;
    constexpr float maxFilterHz = 20001.0f;
    constexpr double filterSpan = 1000.05; // 20 Hz x 1000.05 = 20001 Hz

    /** Actions that run once per non-zero value; a zero never reaches the queue. */
    bool isTrigger (int index) noexcept
    {
        switch (index)
        {
            case 4:
            case 5:
            case 6:
            case 8:
            case 9:
            case 12:
            case 15:
            case 25:
            case 26: return true;
            default: return index >= 44 && index <= 60;
        }
    }

    /** 20 Hz x 1000.05^p, p limited to at most 1; 20 Hz for a negative p. */
    double logFrequency (double p) noexcept
    {
        // Equal steps of p give equal frequency ratios; p = 0.5 lands at about 632 Hz, not halfway
        // in hertz.
        return p < 0.0 ? double (minFilterHz) : double (minFilterHz) * std::pow (filterSpan, std::min (p, 1.0));
    }

    /** 0 at 20 Hz, almost 1 at 20001 Hz. */
    double logPosition (float hz) noexcept
    {
        // Limiting the frequency first keeps the logarithm's argument at 1 or more, so the
        // position never turns negative.
        return std::log (double (juce::jlimit (minFilterHz, maxFilterHz, hz)) / double (minFilterHz))
               / std::log (filterSpan);
    }

    /** Sets the width of the filter range on the log scale to depth, keeping its centre inside the span. */
    void applyFilterDepth (QLSequencer& sequencer, double depth) noexcept
    {
        const auto currentMin = sequencer.getMinFilterFrequency();
        const auto currentMax = sequencer.getMaxFilterFrequency();
        const auto pMin = logPosition (currentMin);
        const auto pMax = logPosition (currentMax);

        // A depth equal to the current width passes the range through unchanged, which avoids
        // rounding shifts from converting to the log scale and back.
        if (float (depth) == float (pMax - pMin))
        {
            sequencer.setFilterFrequencyRange (currentMin, currentMax);
            return;
        }

        const auto half = depth < 0.0 ? 0.0 : std::min (depth, 1.0) * 0.5;
        // The centre stays at least half a width from both ends: centre 0.9 with depth 0.5 moves
        // to 0.75 and covers 0.5 to 1. From the full range, depth 0.5 keeps the centre near 0.5
        // and gives about 112 Hz to 3557 Hz.
        const auto centre = std::max (std::min ((pMin + pMax) * 0.5, 1.0 - half), half);

        auto upper = float (logFrequency (centre + half));
        auto lower = float (logFrequency (centre - half));

        if (! std::isfinite (upper))
            upper = maxFilterHz;

        if (! std::isfinite (lower))
            lower = minFilterHz;

        upper = juce::jlimit (minFilterHz, maxFilterHz, upper);
        lower = juce::jlimit (minFilterHz, maxFilterHz, lower);
        sequencer.setFilterFrequencyRange (std::min (lower, upper), std::max (lower, upper));
    }
} // namespace

void QLMidiMappingsManager::processMidiMessage (const juce::MidiMessageMetadata& message) noexcept
{
    // Only complete note-off, note-on and control-change messages pass these checks, so number and
    // velocity are within 0..127 below.
    if (message.numBytes != 3 || message.data == nullptr)
        return;

    const int status = message.data[0];
    const int number = message.data[1];
    const int velocity = message.data[2];
    const int kind = status & 0xf0;

    if (number >= 128 || velocity >= 128 || (kind != 0x80 && kind != 0x90 && kind != 0xb0))
        return;

    // Tested before learning, so a learn also hears only the selected channel. The status byte
    // counts channels from 0, the setting from 1.
    if (audioSide.channel != 0 && (status & 0x0f) + 1 != audioSide.channel)
        return;

    const bool isCC = kind == 0xb0;
    int value = 0;

    // A captured message is used up and moves no control. A note-on with velocity 0 counts as a
    // note-off: it cannot be learned and goes on with value 0, as does a real note-off.
    if (isCC)
    {
        if (captureLearn (number, true))
            return;

        value = velocity;
    }
    else if (kind == 0x90 && velocity > 0)
    {
        if (captureLearn (number, false))
            return;

        value = 127;
    }

    // One message drives at most one control. If rows 68 and 1 both answer controller 7, row 68
    // acts because it comes first in scanOrder.
    for (const auto index : scanOrder)
    {
        const auto word = audioSide.words[size_t (index)];
        const bool wordIsCC = (word & ccModeBit) != 0;
        const auto assigned = int (isCC ? (word & 0xff) : ((word >> 8) & 0xff));

        if (wordIsCC == isCC && assigned == number)
        {
            if (! performRealtimeAction (index, value, isCC))
                queueAction (index, value, isCC);

            return;
        }
    }
}

// Returns true when the index was handled here, even if nothing changed; false makes the caller
// queue the action for the message thread.
bool QLMidiMappingsManager::performRealtimeAction (int controlIndex, int value, bool isCC) noexcept
{
    auto& sequencer = manager.getSequencer();
    auto& playhead = manager.getPlayhead();
    const auto v = double (value) / 127.0;
    const auto vf = float (v);

    // A controller switches on from 64 upwards. A note toggles: its note-on inverts the current
    // state, and its note-off hands back the current state unchanged.
    const auto toSwitch = [isCC, value] (bool current) { return isCC ? value >= 64 : current != (value != 0); };
    // The fraction is cut off, so values 0..63 give 0, 64..126 give 1 and 127 gives 2.
    const auto thirds = [v] { return juce::uint8 (juce::jlimit (0, 2, int (2.0 * v))); };

    switch (controlIndex)
    {
        case 0: sequencer.setBypass (toSwitch (sequencer.isBypassed())); return true;
        case 1: playhead.setSync (toSwitch (playhead.isSync() && ! QLProcessor::isStandalone())); return true;
        case 2: playhead.setPlaying (isCC ? value >= 64 : (value != 0 && ! playhead.isPlaying())); return true;
        case 3: playhead.setBpm (juce::jlimit (QLPlayhead::minBpm, QLPlayhead::maxBpm, 0.1 + 998.9 * v)); return true;
        case 10: sequencer.setStereoSequencerActive (toSwitch (sequencer.isStereoSequencerActive())); return true;
        case 22: sequencer.setQuantization (juce::uint8 (juce::jlimit (0, 11, int (11.0 * v)))); return true;
        case 23: sequencer.setMotion (thirds()); return true;
        case 24: sequencer.setFilterDryWet (v); return true;
        case 28:
        case 29:
        {
            // This scale is linear in hertz, unlike cases 83 and 84: value 64 gives about 10089
            // Hz. Each edge stops at the other, so the minimum cannot pass the maximum.
            const auto f = float (20.0 + 19981.0 * v);

            if (! std::isfinite (f))
                return true;

            const auto currentMin = sequencer.getMinFilterFrequency();
            const auto currentMax = sequencer.getMaxFilterFrequency();

            if (controlIndex == 28)
                sequencer.setFilterFrequencyRange (f < minFilterHz ? minFilterHz : std::min (f, currentMax),
                                                   currentMax);
            else
                sequencer.setFilterFrequencyRange (currentMin, f < currentMin ? currentMin : std::min (f, maxFilterHz));

            return true;
        }
        case 30: sequencer.setFilterType (thirds()); return true;
        case 31: sequencer.setFilterResonance (1.0f + 14.0f * vf); return true;
        case 32: sequencer.setDriveActive (toSwitch (sequencer.isDriveActive())); return true;
        case 33: sequencer.setDriveValue (vf); return true;
        case 34: sequencer.setDriveMix (vf); return true;
        case 35:
        {
            const bool post = QLSequencer::isDrive1Post (sequencer.getSignalChainOrder());
            const bool newPost = toSwitch (post);

            // Written only when the drive changes sides, so repeating the same state leaves the
            // current order value alone.
            if (newPost != post)
                sequencer.setSignalChainOrder (newPost ? 0 : 2);

            return true;
        }
        case 36: sequencer.setDriveStereo (toSwitch (sequencer.isDriveStereo())); return true;
        case 37: sequencer.setDriveLink (toSwitch (sequencer.isDriveLink())); return true;
        case 61: sequencer.setShuffle (v); return true;
        case 62: sequencer.setSmooth (v); return true;
        case 68:
        case 69:
        case 70:
        case 71: sequencer.setEffectControl (0, controlIndex - 68, vf); return true;
        case 76:
        case 77:
        // Rows 76 to 78 continue the first slot's controls after rows 68 to 71: 76 - 72 = 4,
        // following controls 0 to 3.
        case 78: sequencer.setEffectControl (0, controlIndex - 72, vf); return true;
        // Unlike the toggles, a note here works while held: note-on freezes and note-off releases.
        case 82: sequencer.setFreeze (isCC ? value >= 64 : value != 0); return true;
        case 83:
        {
            // The value picks a centre on the log scale, about 650 Hz for 64, and the new range is
            // worked out from the current edges and that centre.
            const auto centre = float (logFrequency (v));
            const auto range = QLSequencer::filterRangeForPosition (sequencer.getMinFilterFrequency(),
                                                                    sequencer.getMaxFilterFrequency(), centre);
            sequencer.setFilterFrequencyRange (range.first, range.second);
            return true;
        }
        case 84: applyFilterDepth (sequencer, v); return true;
        default: return false;
    }
}

void QLMidiMappingsManager::queueAction (int controlIndex, int value, bool isCC) noexcept
{
    auto& sequencer = manager.getSequencer();
    const auto generation = juce::int64 (sequencer.getInfinityClockGeneration());

    if (value == 0 && isTrigger (controlIndex))
        return;

    if (controlIndex == complexityIndex)
    {
        // A newer value replaces one not yet handled, so a fast sweep cannot fill the queue. The
        // added 1 keeps value 0 apart from an empty word: generation 3 and value 64 give 3 * 256 +
        // 65 = 833.
        pendingMidiComplexity.exchange (generation * 256 + value + 1);
        return;
    }

    if (controlIndex == instantIndex)
    {
        const bool on = isCC ? value >= 64 : value != 0;
        pendingMidiInstant.exchange (generation * 256 + (on ? 2 : 1));
        return;
    }

    // Only this method moves the write position, so a relaxed load is enough. The acquire on the
    // read position pairs with the release in handleQueuedActions, so a slot is reused only after
    // its action has been dealt with.
    const auto write = actionWritePosition.load (std::memory_order_relaxed);
    auto freeSlots = actionReadPosition.load (std::memory_order_acquire) - write;

    if (freeSlots <= 0)
        freeSlots += actionQueueCapacity;

    // One slot stays empty because equal positions mean an empty queue. With a capacity of 8,
    // write 6 and read 2 leave 2 - 6 + 8 = 4 free, of which 3 can be filled. When the queue is
    // full, the new action is dropped.
    if (freeSlots < 2 || write < 0 || write >= actionQueueCapacity)
        return;

    auto& slot = actionQueue[size_t (write)];
    slot.controlIndex = controlIndex;
    slot.value = value;
    slot.isCC = isCC;
    slot.sequencerGeneration = int (generation);
    slot.playingStep = sequencer.getPlayingStep();

    // The release store comes after the slot is filled, so a reader that sees the new position
    // also sees the whole action.
    actionWritePosition.store (write + 1 == actionQueueCapacity ? 0 : write + 1, std::memory_order_release);
}

int QLMidiMappingsManager::getNumQueuedActions() const noexcept
{
    // The two positions are loaded separately, so the count is only a momentary figure while
    // either side is working.
    const auto count = actionWritePosition.load() - actionReadPosition.load();
    return count < 0 ? count + actionQueueCapacity : count;
}

void QLMidiMappingsManager::handleQueuedActions()
{
    // Learning is completed first, before any queued action runs.
    completeCapturedLearn();

    auto& sequencer = manager.getSequencer();
    const auto read = actionReadPosition.load (std::memory_order_relaxed);
    const auto available =
        (actionWritePosition.load (std::memory_order_acquire) - read + actionQueueCapacity) % actionQueueCapacity;
    // Actions beyond the limit stay in the queue for the next call; skipped ones count towards the
    // limit too.
    const auto count = std::min (available, maxActionsPerTick);

    for (int i = 0; i < count; ++i)
    {
        // Copied out so the action runs on a value the audio thread cannot touch.
        const auto action = actionQueue[size_t ((read + i) % actionQueueCapacity)];
        const bool stampedByClock = action.controlIndex == globalRandomIndex || action.controlIndex == stepValueIndex;

        if (stampedByClock && action.sequencerGeneration != sequencer.getInfinityClockGeneration())
            continue;

        manager.performMidiAction (action.controlIndex, action.value, action.isCC, action.playingStep);
    }

    // Moved only after the loop, so the writer cannot refill these slots while they are being
    // read.
    actionReadPosition.store ((read + count) % actionQueueCapacity, std::memory_order_release);

    // Runs after the queued actions, whatever the order of arrival. A value from an older clock
    // generation is discarded; 833 decodes to generation 3 and value 64, a complexity of about
    // 0.504.
    if (const auto word = pendingMidiComplexity.exchange (0);
        word != 0 && word / 256 == sequencer.getInfinityClockGeneration())
        sequencer.setComplexity (double ((word % 256) - 1) / 127.0, false, true);

    if (const auto word = pendingMidiInstant.exchange (0); word != 0)
    {
        // Switching off applies in any generation and mode, so a release still ends the remix
        // after the clock has moved on. Switching on needs the same generation and a mode other
        // than snake.
        if ((word & 0xff) == 1)
            sequencer.applyMomentaryRemix (false);
        else if (word / 256 == sequencer.getInfinityClockGeneration()
                 && sequencer.getMode() != QLSequencer::Mode::snake)
            sequencer.applyMomentaryRemix (true);
    }
}
