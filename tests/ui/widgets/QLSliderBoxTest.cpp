/*
 * Checks slider boxes from value to text, from typed text back to value, and on to the undo
 * history and the drawn pixels. The fixture owns a processor, and the boxes get its manager, so
 * value changes can reach the real sequencer and history. Typing goes through the label inside the
 * slider, which a box chooses at its first layout; IDs and properties are therefore set before
 * setBounds. Conversion tests cover bad numbers and foreign locales, the undo test joins several
 * gestures in one history, and the drawing tests count bright pixels or compare colours.
 */
#include "QLTestSupport.h"
#include "QLWidgetTestSupport.h"

#include "ui/foundation/QLAlignedValueLabel.h"
#include "ui/foundation/QLFrequencyLabel.h"
#include "ui/foundation/QLMultiSliderBox.h"
#include "ui/foundation/QLSliderBox.h"

#include "core/QLManager.h"
#include "core/QLProcessor.h"
#include "core/QLUndoHistory.h"
#include "sequencer/QLSequencer.h"

#include <cmath>
#include <locale>

namespace widgettest
{
    // Picks which display flag of the slider is switched on; none leaves them all off.
    enum class Display
    {
        plain,
        quantization,
        frequency,
        none
    };

    // Sets each flag outright, so at most one is on whatever the slider had before. The interval
    // of 0 lets the value take any position in the range.
    void configure (QLSliderBoxSlider& slider, Display display, double maximum)
    {
        slider.showPlainNumber = display == Display::plain;
        slider.showQuantizationName = display == Display::quantization;
        slider.showFrequencyUnits = display == Display::frequency;
        slider.setRange (0.0, maximum, 0.0);
    }

    /** The value label the slider's look made. */
    juce::Label* valueLabel (juce::Slider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    }

    /** Types the text into the value label and presses return. */
    void typeValue (juce::Slider& slider, const juce::String& text)
    {
        auto* label = valueLabel (slider);
        // A fatal assertion in a helper leaves the helper alone; the calling test carries on and
        // is still marked as failed.
        ASSERT_NE (label, nullptr);
        label->showEditor();
        auto* editor = label->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (text, false);
        // The argument says whether to discard the text. With false it is committed to the slider,
        // as the return key would do.
        label->hideEditor (false);
    }

    class SliderBoxTest : public qltest::MessageThreadTest
    {
    protected:
        QLManager& manager() { return processor.getManager(); }
        // Built anew for each test, so the undo counts in one test do not depend on another.
        QLProcessor processor;
    };

    struct TextCase
    {
        Display display;
        double maximum;
        double value;
        const char* expected;
    };

    // none leaves the switch and ends at the final return, which also catches a value outside the
    // enum.
    const char* displayName (Display display)
    {
        switch (display)
        {
            case Display::plain: return "plain";
            case Display::quantization: return "quantization";
            case Display::frequency: return "frequency";
            case Display::none: break;
        }
        return "default";
    }

    void PrintTo (const TextCase& c, std::ostream* os)
    {
        *os << displayName (c.display) << " max " << c.maximum << " value " << c.value;
    }

    class ValueTextTest : public SliderBoxTest, public ::testing::WithParamInterface<TextCase>
    {
    };

    // start is the value before typing. It shows up again as the expected result where the text
    // must be refused.
    struct ParseCase
    {
        Display display;
        double maximum;
        double start;
        const char* typed;
        double expected;
    };

    void PrintTo (const ParseCase& c, std::ostream* os)
    {
        *os << displayName (c.display) << " max " << c.maximum << " typed '" << c.typed << "'";
    }

    class TypedValueTest : public SliderBoxTest, public ::testing::WithParamInterface<ParseCase>
    {
    };

    /** A decimal point that is a comma, as some user locales have. */
    struct CommaPoint : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };
} // namespace widgettest

using namespace widgettest;

// Asks the slider for the text directly; the box needs no bounds for this.
TEST_P (ValueTextTest, DisplaysTheValue)
{
    const auto& c = GetParam();
    QLSliderBox box (&manager(), false);
    configure (*box.slider, c.display, c.maximum);
    EXPECT_EQ (box.slider->getTextFromValue (c.value), juce::String (c.expected)) << c.value;
}

constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P (
    SliderBox, ValueTextTest,
    ::testing::Values (
        TextCase { Display::none, 1.0, 0.5, "50" }, TextCase { Display::none, 1.0, 0.005, "0" },
        TextCase { Display::none, 100.0, 42.9, "42" }, TextCase { Display::none, 100.0, -3.7, "-3" },
        TextCase { Display::none, 100.0, -0.5, "0" }, TextCase { Display::frequency, 20001.0, 999.9, "999Hz" },
        TextCase { Display::frequency, 20001.0, 1000.0, "1kHz" },
        TextCase { Display::frequency, 20001.0, 12345.0, "12.3kHz" },
        TextCase { Display::frequency, 20001.0, 19999.0, "19.9kHz" },
        TextCase { Display::frequency, 20001.0, 440.0, "440Hz" }, TextCase { Display::frequency, 20001.0, 12.5, "12" },
        TextCase { Display::quantization, 11.0, 7.0, "1/16" }, TextCase { Display::quantization, 11.0, 0.0, "1/1" },
        TextCase { Display::quantization, 11.0, 11.0, "1/64" }, TextCase { Display::quantization, 11.0, 12.0, "" },
        TextCase { Display::quantization, 11.0, -1.0, "" }, TextCase { Display::quantization, 11.0, notANumber, "" },
        TextCase { Display::plain, 100.0, 2.5, "2.5" }, TextCase { Display::plain, 100.0, 0.1 * 3.0, "0.3" },
        TextCase { Display::plain, 100.0, 64.0, "64" }, TextCase { Display::plain, 1.0e9, 1.0e7, "10000000" },
        TextCase { Display::plain, 100.0, notANumber, "" }, TextCase { Display::none, 100.0, notANumber, "" },
        TextCase { Display::none, 100.0, infinity, "" }, TextCase { Display::frequency, 20001.0, notANumber, "" }));

TEST_P (TypedValueTest, TypedTextSetsTheValue)
{
    const auto& c = GetParam();
    QLSliderBox box (&manager(), false);
    configure (*box.slider, c.display, c.maximum);
    box.slider->setValue (c.start, juce::dontSendNotification);
    // The layout has to come before the typing, since the label that takes the text is looked up
    // among the slider's children.
    box.setBounds (0, 0, 80, 80);

    typeValue (*box.slider, c.typed);
    EXPECT_DOUBLE_EQ (box.slider->getValue(), c.expected) << c.typed;
}

// Typed text is read in the displayed unit: with a maximum of 1, "50" means 50 / 100 = 0.5 and
// "0.5" means 0.005. A k in either case multiplies by 1000, and 30k is then limited to the maximum
// of 20001. Text without a number counts as 0, and "1/16" is read up to the slash, giving 1 and
// not the index of that name.
INSTANTIATE_TEST_SUITE_P (SliderBox, TypedValueTest,
                          ::testing::Values (ParseCase { Display::none, 1.0, 0.2, "50", 0.5 },
                                             ParseCase { Display::none, 1.0, 0.2, "0.5", 0.005 },
                                             ParseCase { Display::frequency, 20001.0, 100.0, "2.5k", 2500.0 },
                                             ParseCase { Display::frequency, 20001.0, 100.0, "2.5K", 2500.0 },
                                             ParseCase { Display::frequency, 20001.0, 100.0, "2.5kHz", 2500.0 },
                                             ParseCase { Display::frequency, 20001.0, 100.0, "440Hz", 440.0 },
                                             ParseCase { Display::frequency, 20001.0, 100.0, "30k", 20001.0 },
                                             ParseCase { Display::none, 100.0, 40.0, "abc", 0.0 },
                                             ParseCase { Display::quantization, 11.0, 3.0, "1/16", 1.0 },
                                             // Texts that read as no finite number keep the value.
                                             ParseCase { Display::none, 100.0, 40.0, "nan", 40.0 },
                                             ParseCase { Display::none, 100.0, 40.0, "-nan", 40.0 },
                                             ParseCase { Display::frequency, 20001.0, 100.0, "nank", 100.0 },
                                             ParseCase { Display::none, 100.0, 40.0, "inf", 40.0 },
                                             ParseCase { Display::none, 100.0, 40.0, "1e999", 40.0 }));

// A plug-in shares its process with a host that may change the global C++ locale, so conversions
// must neither write nor expect a decimal comma.
TEST_F (SliderBoxTest, TextsIgnoreTheProcessLocale)
{
    QLSliderBox box (&manager(), false);
    configure (*box.slider, Display::plain, 100.0);

    // The new locale takes over the facet and deletes it with its last user, so the bare new needs
    // no matching delete.
    const auto previous = std::locale::global (std::locale (std::locale::classic(), new CommaPoint));
    const auto text = box.slider->getTextFromValue (2.5);
    const auto value = box.slider->getValueFromText ("12.75");
    const auto kilo = QLSliderBoxSlider::formatDecimal (19.9);
    // Put back before the first check, so that neither the failure messages nor later tests run
    // under the comma locale.
    std::locale::global (previous);

    EXPECT_EQ (text, "2.5");
    EXPECT_DOUBLE_EQ (value, 12.75);
    EXPECT_EQ (kilo, "19.9");
}

// The class of the value label depends on the component ID, or on the qlFrequencyUnits property as
// for Effect1_Comb_Center, whose ID alone does not say frequency.
TEST_F (SliderBoxTest, LabelClassFollowsTheControl)
{
    struct Case
    {
        const char* id;
        bool frequencyProperty;
        const char* expected;
    };

    for (const auto& c :
         { Case { "Min_Frequency_Filter", false, "frequency" }, Case { "Max_Frequency_Filter", false, "frequency" },
           Case { "Filter Position", false, "frequency" }, Case { "Effect1_Comb_Center", true, "frequency" },
           Case { "Drive1_Wet", false, "aligned" }, Case { "Drive2_Wet", false, "aligned" },
           Case { "Dry_Wet", false, "aligned" }, Case { "Resonance", false, "aligned" },
           Case { "Smoother", false, "aligned" }, Case { "Sequence_Length", false, "fixed" },
           Case { "", false, "fixed" } })
    {
        // Owners set the ID and properties after building the box; the first layout picks the class.
        QLSliderBox box (&manager(), false);
        box.slider->setComponentID (c.id);
        box.slider->getProperties().set ("qlFrequencyUnits", c.frequencyProperty);
        box.slider->getProperties().set ("qlFitValueToWidth", true);
        box.setBounds (0, 0, 80, 80);

        auto* label = valueLabel (*box.slider);
        ASSERT_NE (label, nullptr) << c.id;
        // dynamic_cast returns null for a label of another class, so the first match names the
        // kind, and "other" fails the comparison with a readable word.
        const juce::String kind = dynamic_cast<QLFrequencyLabel*> (label) != nullptr      ? "frequency"
                                  : dynamic_cast<QLAlignedValueLabel*> (label) != nullptr ? "aligned"
                                  : dynamic_cast<QLFixedLabel*> (label) != nullptr        ? "fixed"
                                                                                          : "other";
        EXPECT_EQ (kind, juce::String (c.expected)) << c.id;
        // The label carries the slider's ID, so code that is handed just the label can tell which
        // control it belongs to.
        EXPECT_EQ (label->getComponentID(), juce::String (c.id));
        if (juce::String (c.id).isNotEmpty())
        {
            EXPECT_TRUE ((bool) label->getProperties()["qlFitValueToWidth"]) << c.id;
        }
        EXPECT_FALSE (label->getBounds().isEmpty());
    }
}

// Setting up a control must not look like a user edit. It may neither call onValueChange nor leave
// an entry in the undo history.
TEST_F (SliderBoxTest, ConstructionAndRangesNotifyNothing)
{
    QLSliderBox box (&manager(), false);
    int changes = 0;
    box.slider->onValueChange = [&changes] { ++changes; };
    box.slider->setRange (0.0, 11.0, 1.0);
    box.slider->setValue (5.0, juce::dontSendNotification);
    // The value 5 no longer fits and moves to 4, a real change that must still stay silent.
    box.slider->setRange (0.0, 4.0, 1.0); // clamps without telling anyone
    box.setBounds (0, 0, 80, 80);
    // Gives a notification posted to the message loop the time to arrive before the count is read.
    qltest::pumpMessages (30);

    EXPECT_EQ (changes, 0);
    EXPECT_EQ (manager().getUndoHistory().getNumEntries(), 0);
}

namespace widgettest
{
    /** A box whose value callback writes the filter's dry/wet, as a panel's does. */
    struct DryWetOwner
    {
        explicit DryWetOwner (QLManager& managerToUse)
            : manager (managerToUse)
            , box (&managerToUse, false)
        {
            // The box works in percent and the sequencer in fractions, hence the factor of 100 in
            // both directions: 25 in the box is 0.25 in the sequencer.
            box.slider->setRange (0.0, 100.0, 0.1);
            // Set silently and before the callback exists, so that building the owner writes
            // nothing back to the sequencer.
            box.slider->setValue (manager.getSequencer().getDryWet() * 100.0, juce::dontSendNotification);
            // The lambda keeps this, so the owner must stay where it was built and not be copied
            // or moved.
            box.slider->onValueChange = [this]
            { manager.getSequencer().setFilterDryWet (box.slider->getValue() / 100.0); };
            box.setBounds (0, 0, 80, 120);
            box.setVisible (true);
        }

        // Declared before the box, so that it is already bound when the constructor body and the
        // callback use it.
        QLManager& manager;
        QLSliderBox box;
    };
} // namespace widgettest

// Each gesture must add a single history entry however many value changes it causes, and a gesture
// without a change must add none. The count therefore goes from 1 to 2 to 3 and stays there.
TEST_F (SliderBoxTest, DragWheelAndTypingAreOneUndoStepEach)
{
    DryWetOwner owner (manager());
    auto& history = manager().getUndoHistory();
    auto& slider = *owner.box.slider;
    const auto initial = manager().getSequencer().getDryWet();

    // A drag of several moves, downwards from the initial 100 %.
    const juce::Point<float> start (40.0f, 60.0f);
    slider.mouseDown (mouseEvent (slider, start, leftButton, start));
    for (int dy = 10; dy <= 50; dy += 10)
        slider.mouseDrag (mouseEvent (slider, start.translated (0.0f, (float) dy), leftButton, start, true));
    slider.mouseUp (mouseEvent (slider, start.translated (0.0f, 50.0f), leftButton, start, true));
    EXPECT_EQ (history.getNumEntries(), 1);
    // A transaction left open after mouse up would let the next gesture merge into this one.
    EXPECT_FALSE (history.isTransactionOpen());
    const auto afterDrag = manager().getSequencer().getDryWet();
    EXPECT_NE (afterDrag, initial);

    // One wheel step.
    juce::MouseWheelDetails wheel {};
    // A negative delta turns the wheel down, so the value has to drop below the one the drag left.
    wheel.deltaY = -0.25f;
    slider.mouseWheelMove (mouseEvent (slider, start, juce::ModifierKeys()), wheel);
    EXPECT_EQ (history.getNumEntries(), 2);
    const auto afterWheel = manager().getSequencer().getDryWet();
    EXPECT_LT (afterWheel, afterDrag);

    // A typed value; typing the same value again records nothing.
    typeValue (slider, "25");
    // The text 25 passes through the owner's callback as 25 / 100 = 0.25.
    EXPECT_EQ (history.getNumEntries(), 3);
    EXPECT_DOUBLE_EQ (manager().getSequencer().getDryWet(), 0.25);
    typeValue (slider, "25");
    // The text is refused and the slider keeps its 25, so there is nothing to record.
    typeValue (slider, "nan");
    EXPECT_EQ (history.getNumEntries(), 3);
    EXPECT_DOUBLE_EQ (manager().getSequencer().getDryWet(), 0.25);

    // A click without movement records nothing.
    slider.mouseDown (mouseEvent (slider, start, leftButton, start));
    slider.mouseUp (mouseEvent (slider, start, leftButton, start));
    EXPECT_EQ (history.getNumEntries(), 3);

    // The undos walk back one gesture at a time: from the typed 0.25 to the wheel value, then to
    // the value after the drag. An extra entry from the repeated text or the idle click would
    // break this sequence.
    history.undo();
    EXPECT_DOUBLE_EQ (manager().getSequencer().getDryWet(), afterWheel);
    history.undo();
    EXPECT_DOUBLE_EQ (manager().getSequencer().getDryWet(), afterDrag);
}

// The editor is opened first because a text editor holds its own font: changing the look would not
// reach one that is already on screen.
TEST_F (SliderBoxTest, ValueFontReachesTheOpenEditor)
{
    QLSliderBox box (&manager(), false);
    box.setBounds (0, 0, 80, 80);
    auto* label = valueLabel (*box.slider);
    ASSERT_NE (label, nullptr);
    label->showEditor();
    ASSERT_NE (label->getCurrentTextEditor(), nullptr);

    const juce::Font font (31.0f);
    box.setValueFont (font);
    ASSERT_TRUE (box.look.fontOverride.has_value());
    EXPECT_FLOAT_EQ (box.look.getLabelFont (*label).getHeight(), 31.0f);
    EXPECT_FLOAT_EQ (label->getCurrentTextEditor()->getFont().getHeight(), 31.0f);
    // Discards the text, so closing the editor changes no value.
    label->hideEditor (true);

    box.sampleTexts = { "999Hz", "19.9kHz" };
    EXPECT_EQ (box.sampleTexts.size(), 2);
}

// The value has to stay visible under an editor that is still empty, or it would vanish as soon as
// typing starts.
TEST_F (SliderBoxTest, FrequencyLabelKeepsDrawingWhileTyping)
{
    QLSliderBox box (&manager(), false);
    box.slider->setComponentID ("Min_Frequency_Filter");
    box.slider->showFrequencyUnits = true;
    box.slider->setRange (20.0, 20001.0, 0.001);
    box.slider->setValue (440.0, juce::dontSendNotification);
    // Black behind white text lets a brightness limit of 0.5 separate the ink from the background.
    box.slider->setColour (juce::Slider::backgroundColourId, juce::Colours::black);
    box.slider->setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
    box.setBounds (0, 0, 80, 100);

    auto* label = valueLabel (*box.slider);
    ASSERT_NE (dynamic_cast<QLFrequencyLabel*> (label), nullptr);

    // Counts the pixels brighter than half within the area. The right and bottom edges are
    // excluded, as is usual for juce rectangles.
    auto inkIn = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        int ink = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ink += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
        return ink;
    };

    const auto before = inkIn (render (box), label->getBounds());
    EXPECT_GT (before, 0);

    label->showEditor();
    ASSERT_NE (label->getCurrentTextEditor(), nullptr);
    label->getCurrentTextEditor()->setText ({}, false); // nothing typed yet: the editor shows nothing
    // More than half of the earlier ink must remain, so a few stray bright pixels are not enough
    // to pass.
    EXPECT_GT (inkIn (render (box), label->getBounds()), before / 2);
    label->hideEditor (true);
}

// Compares the font the look returns for the same label without and with the fit property.
TEST_F (SliderBoxTest, FitToWidthShrinksWideValues)
{
    QLSliderBox box (&manager(), false);
    box.slider->setRange (0.0, 1.0e9, 1.0);
    box.slider->setValue (123456789.0, juce::dontSendNotification);
    box.setBounds (0, 0, 40, 100);
    auto* label = valueLabel (*box.slider);
    ASSERT_NE (label, nullptr);

    const auto unfitted = box.look.getLabelFont (*label);
    // Makes sure the nine digits really overflow the narrow label; otherwise the shrinking below
    // would prove nothing.
    EXPECT_GT (unfitted.getStringWidthFloat (label->getText()), (float) label->getWidth());

    // Set on the label itself, after the layout, so the look must read the property anew each time
    // it is asked for the font.
    label->getProperties().set ("qlFitValueToWidth", true);
    const auto fitted = box.look.getLabelFont (*label);
    EXPECT_LT (fitted.getHeight(), unfitted.getHeight());
    // The fitted text leaves 2 pixels of the label width free; the extra 0.5 allows for rounding
    // of the font size.
    EXPECT_LE (fitted.getStringWidthFloat (label->getText()), (float) label->getWidth() - 2.0f + 0.5f);
}

// With no name set, nothing but the background colour may appear in the inner part. Adding a name
// to the same box must then bring out bright pixels.
TEST_F (SliderBoxTest, BoxWithoutNameOrIconDrawsOnlyItsBackground)
{
    QLSliderBox box (&manager(), false);
    box.slider->setColour (juce::Slider::backgroundColourId, juce::Colour (0xff5c5c6e));
    // Fully transparent, so the value text leaves no trace and a differing pixel must come from
    // something else.
    box.slider->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0x00000000));
    box.slider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::white);
    box.setBounds (0, 0, 80, 100);

    const auto image = render (box);
    // Samples a grid of every fourth pixel and keeps 10 pixels away from the edges, where the
    // shape of the box may differ. The assertion is fatal, so one wrong area does not produce
    // hundreds of messages.
    for (int y = 10; y < 90; y += 4)
        for (int x = 10; x < 70; x += 4)
            ASSERT_EQ (image.getPixelAt (x, y), juce::Colour (0xff5c5c6e)) << x << "," << y;

    box.slider->setName ("STEPS");
    const auto titled = render (box);
    auto titleInk = 0;
    // Looks at the lower 40 rows, where the name belongs. The background is far darker than 0.8,
    // so it cannot be counted as ink.
    for (int y = 60; y < 100; ++y)
        for (int x = 0; x < 80; ++x)
            titleInk += titled.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
    EXPECT_GT (titleInk, 0);
}

TEST_F (SliderBoxTest, MultiBoxSplitsIntoHalvesWithTheirOwnLooks)
{
    QLMultiSliderBox pair (&manager().getSequencer(), &manager());
    pair.setBounds (0, 0, 120, 60);
    ASSERT_EQ (pair.boxes.size(), 2u);
    // The list holds plain pointers to the same boxes that firstBox and secondBox own, so it must
    // not be used after the pair is gone.
    EXPECT_EQ (pair.boxes[0], pair.firstBox.get());
    EXPECT_EQ (pair.firstBox->getBounds(), juce::Rectangle<int> (0, 0, 60, 60));
    EXPECT_EQ (pair.secondBox->getBounds(), juce::Rectangle<int> (60, 0, 60, 60));
    // Each half needs its own look, since a value font set on one box is stored in its look and
    // would otherwise change the other box too.
    EXPECT_NE (&pair.firstBox->look, &pair.secondBox->look);
    EXPECT_EQ (&pair.firstBox->slider->getLookAndFeel(), &pair.firstBox->look);
}

TEST_F (SliderBoxTest, RenderedBoxes)
{
    // The sequencer panel's RATE/STEPS pair and a frequency box, rendered for inspection.
    QLMultiSliderBox pair (&manager().getSequencer(), &manager());
    const juce::StringArray names { "RATE", "STEPS" };
    // The colours and the fit property are the same for both halves; what differs is set below,
    // once per box.
    for (int i = 0; i < 2; ++i)
    {
        auto& slider = *pair.boxes[(size_t) i]->slider;
        slider.setName (names[i]);
        slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff5c5c6e));
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffe5e5e6));
        slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xffe5e5e6));
        slider.getProperties().set ("qlFitValueToWidth", true);
    }
    pair.firstBox->slider->showQuantizationName = true;
    pair.firstBox->slider->setRange (0.0, 11.0, 1.0);
    pair.firstBox->slider->setValue (7.0, juce::dontSendNotification);
    pair.secondBox->slider->showPlainNumber = true;
    pair.secondBox->slider->setValue (16.0, juce::dontSendNotification);

    QLSliderBox frequency (&manager(), false);
    // Set before the bounds, because the first layout uses the ID to pick the frequency label.
    frequency.slider->setComponentID ("Min_Frequency_Filter");
    frequency.slider->setName ("MIN");
    frequency.slider->setColour (juce::Slider::backgroundColourId, juce::Colour (0xff3e3e4a));
    frequency.slider->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xfffdf9bc));
    frequency.slider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xfffdf9bc));
    frequency.slider->showFrequencyUnits = true;
    frequency.slider->setRange (20.0, 20001.0, 0.001);
    frequency.slider->setValue (12345.0, juce::dontSendNotification);

    juce::Component row;
    row.addAndMakeVisible (pair);
    row.addAndMakeVisible (frequency);
    row.setBounds (0, 0, 240, 80);
    // The pair covers x 0 to 160 and the frequency box 170 to 240, which leaves a 10 pixel gap in
    // the row.
    pair.setBounds (0, 0, 160, 80);
    frequency.setBounds (170, 0, 70, 80);

    const auto image = render (row);
    // The point lies in the middle of the first half, near its top, where the plain background
    // must show.
    EXPECT_EQ (image.getPixelAt (40, 4), juce::Colour (0xff5c5c6e));
    saveForInspection (image, "slider-boxes");
}
