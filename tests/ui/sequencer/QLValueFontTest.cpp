/*
 * Checks how the text size of a slider box's value label is chosen. widestDigitText swaps each
 * digit for the widest one of the font, so the measured width no longer depends on the value
 * shown, and fitValueFont lowers the height of the font it is given until the box's candidate
 * texts fit the label. setValueFont then applies a font to the box, including an editor that is
 * already open.
 */
#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLSliderBox.h"
#include "ui/sequencer/QLSequencerPanel.h"

#include "QLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The slider keeps its text box as a direct child. Throwing when there is none avoids
    // returning an invalid reference, and gtest reports the exception as a failure.
    juce::Label& labelOf (QLSliderBox& box)
    {
        for (auto* child : box.slider->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return *label;
        throw std::runtime_error ("no label");
    }

    TEST (ValueFont, WidestDigitReplacesEveryDigit)
    {
        const auto font = getAvantGardeBoldFont (20.0f, 0.0f);
        const auto text = QLSequencerPanel::widestDigitText ("19.9kHz", font);
        ASSERT_EQ (text.length(), 7);
        // Which digit is widest depends on the font, so the test takes the one that came back, and
        // the loop below checks that no other is wider.
        const auto digit = text[0];
        EXPECT_EQ (text, juce::String::charToString (digit) + juce::String::charToString (digit) + "."
                             + juce::String::charToString (digit) + "kHz");

        for (char d = '0'; d <= '9'; ++d)
            EXPECT_LE (font.getStringWidthFloat (juce::String::charToString (d)),
                       font.getStringWidthFloat (juce::String::charToString (digit)));

        // Digits only: the widest digit repeated.
        EXPECT_EQ (QLSequencerPanel::widestDigitText ("0123", font),
                   juce::String::repeatedString (juce::String::charToString (digit), 4));
    }

    TEST (ValueFont, FitsTheNarrowestCandidateWithTheUnitSmaller)
    {
        QLSliderBox box (nullptr, false);
        box.slider->setComponentID ("Filter Position");
        box.slider->showFrequencyUnits = true;
        box.slider->setRange (20.0, 20001.0, 0.001);
        box.sampleTexts = { "19.9kHz" };
        box.setSize (60, 100);
        const auto& label = labelOf (box);
        ASSERT_GT (label.getWidth(), 0);

        // Far too tall for a box of 60 x 100, so the fit has to shrink it.
        auto font = getAvantGardeBoldFont (200.0f, 0.0f);
        QLSequencerPanel::fitValueFont (box, font);
        EXPECT_LE (font.getHeight(), (float) label.getHeight());

        // The widest candidate, "19.9" in widest digits at full height plus "kHz" at 0.55 of it, fills the width.
        const auto number = QLSequencerPanel::widestDigitText ("19.9", font);
        const auto width =
            font.getStringWidthFloat (number) + font.withHeight (0.55f * font.getHeight()).getStringWidthFloat ("kHz");
        // The text leaves 2 pixels of the label's width free; the 0.05 allows for rounding in the
        // measured widths.
        EXPECT_LE (width, (float) label.getWidth() - 2.0f + 0.05f);

        // It never grows.
        auto small = getAvantGardeBoldFont (3.0f, 0.0f);
        QLSequencerPanel::fitValueFont (box, small);
        EXPECT_FLOAT_EQ (small.getHeight(), 3.0f);
    }

    TEST (ValueFont, ZeroSizedLabelsStillGiveAFontOfAtLeastOnePixel)
    {
        QLSliderBox box (nullptr, false);
        box.setSize (0, 0);
        auto font = getAvantGardeBoldFont (30.0f, 0.0f);
        QLSequencerPanel::fitValueFont (box, font);
        EXPECT_GE (font.getHeight(), 1.0f);
        EXPECT_LE (font.getHeight(), 30.0f);
    }

    TEST (ValueFont, StepDivisionsAreTheRateCandidates)
    {
        QLSliderBox rate (nullptr, false), plain (nullptr, false);
        rate.slider->showQuantizationName = true;
        for (auto* box : { &rate, &plain })
        {
            // Both boxes get the same range and size, and later the same starting font, so the
            // names are the one difference. They are narrow and tall to let the width decide; if
            // the height did, both fonts would come out equal.
            box->slider->setRange (0.0, 11.0, 1.0);
            box->setSize (50, 100);
        }

        auto names = getAvantGardeBoldFont (100.0f, 0.0f);
        auto numbers = names;
        QLSequencerPanel::fitValueFont (rate, names);
        QLSequencerPanel::fitValueFont (plain, numbers);
        EXPECT_LT (names.getHeight(), numbers.getHeight());
    }

    TEST (ValueFont, SettingTheFontReachesAnOpenEditor)
    {
        QLSliderBox box (nullptr, false);
        box.setSize (60, 100);
        auto& label = labelOf (box);
        label.showEditor();
        ASSERT_NE (label.getCurrentTextEditor(), nullptr);
        // A juce::Label gives its editor a font when the editor is created, so a later change has
        // to be passed on to an open one.
        box.setValueFont (getAvantGardeBoldFont (17.0f, 0.0f));
        EXPECT_FLOAT_EQ (label.getCurrentTextEditor()->getFont().getHeight(), 17.0f);
        label.hideEditor (true);
    }
} // namespace
