/*
 * Runs QLFileNameFilter over a table of UTF-8 strings under two C locales, and checks which
 * colours QLTextButtonLAF paints for a button. Each table row passes through the filter twice,
 * once by a direct call and once as the input filter of a text editor, and both must give the same
 * text. The fixture changes the process-wide locale around each run and restores it afterwards.
 * The button test draws into small canvases and reads the pixels back.
 */
#include "ui/panels/QLFileNameFilter.h"
#include "ui/panels/QLTextButtonLAF.h"

#include "../QLUiTestSupport.h"
#include "QLTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>

namespace
{
    struct FilterCase
    {
        const char* input;
        const char* expected;
    };

    // UTF-8 literals: accented letters, Cyrillic, CJK, Arabic-Indic and Devanagari digits, full-width
    // digits pass; punctuation, controls and symbols are dropped.
    const FilterCase filterCases[] = {
        { "My Preset", "My Preset" },
        { "a/b\\c:d.e", "abcde" },
        { "Caf\xc3\xa9 (2)", "Caf\xc3\xa9 (2)" },
        { "\xd0\x96\xd1\x83\xd0\xba-_\xe6\xbc\xa2\xe5\xad\x97", "\xd0\x96\xd1\x83\xd0\xba-_\xe6\xbc\xa2\xe5\xad\x97" },
        { "\xd9\xa3\xe0\xa5\xa6\xef\xbc\x91", "\xd9\xa3\xe0\xa5\xa6\xef\xbc\x91" },
        { "tab\there\nline", "tabhereline" },
        { "*?\"<>|#%&", "" },
        { "smile \xf0\x9f\x98\x80!", "smile " },
    };

    class FileNameFilterTest : public ::testing::TestWithParam<const char*>
    {
    protected:
        void SetUp() override
        {
            // The returned pointer may be overwritten by a later setlocale call, so the name is
            // copied into a string before the switch.
            previous = std::setlocale (LC_ALL, nullptr);
            // A null result means the platform lacks the locale and the old one is still active,
            // so the test stops here instead of passing under the wrong one.
            ASSERT_NE (std::setlocale (LC_ALL, GetParam()), nullptr);
        }

        void TearDown() override { std::setlocale (LC_ALL, previous.c_str()); }

        std::string previous;
    };
} // namespace

TEST_P (FileNameFilterTest, TypedPastedAndFilteredTextIsTheSameInEveryLocale)
{
    for (const auto& c : filterCases)
    {
        const auto input = juce::String::fromUTF8 (c.input);
        const auto expected = juce::String::fromUTF8 (c.expected);

        QLFileNameFilter direct;
        // Letters and digits pass without being listed; these are the extras. "a/b\\c:d.e" gives
        // "abcde" because none of its separators is in the set.
        direct.allowedCharacters = " -_()";
        juce::TextEditor unused;
        EXPECT_EQ (direct.filterNewText (unused, input), expected) << c.input;

        // Typing and pasting reach the editor through its input filter.
        juce::TextEditor editor;
        auto filter = std::make_unique<QLFileNameFilter>();
        filter->allowedCharacters = " -_()";
        // Passing true makes the editor delete the filter, so the unique_ptr has to give it up
        // first.
        editor.setInputFilter (filter.release(), true);
        editor.insertTextAtCaret (input);
        EXPECT_EQ (editor.getText(), expected) << c.input;
    }
}

INSTANTIATE_TEST_SUITE_P (Locales, FileNameFilterTest, ::testing::Values ("C", "C.UTF-8"));

TEST (TextButtonLAFTest, FillOutlineAndTextFollowTheStateAndIgnoredRightPresses)
{
    QLTextButtonLAF look;
    look.drawFill = true;
    look.fillOnColour = juce::Colour (0xFF102030);
    look.fillOffColour = juce::Colour (0xFF405060);
    look.outlineOnColour = juce::Colour (0xFFAA0000);
    look.outlineOffColour = juce::Colour (0xFF00AA00);

    juce::TextButton button ("X");
    button.setSize (60, 30);

    uitest::Canvas off (60, 30);
    look.drawButtonBackground (off.g, button, {}, false, false);
    EXPECT_EQ (off.at (30, 15), look.fillOffColour);
    EXPECT_EQ (off.at (1, 15).getAlpha(), 0); // outside the 3 px margin
    // The strip covers x 2 to 4, around the margin at x = 3, so the check doesn't depend on the
    // exact column of the line.
    EXPECT_TRUE (off.contains ({ 2, 10, 3, 10 }, look.outlineOffColour));

    uitest::Canvas down (60, 30);
    look.drawButtonBackground (down.g, button, {}, false, true);
    EXPECT_EQ (down.at (30, 15), look.fillOnColour);
    EXPECT_TRUE (down.contains ({ 2, 10, 3, 10 }, look.outlineOnColour));

    // Smaller than 6 px: nothing at all.
    button.setSize (5, 30);
    // Margins of 3 px on both sides of a 5 px width leave 5 - 6 = -1, so there is no area to fill.
    uitest::Canvas tiny (5, 30);
    look.drawButtonBackground (tiny.g, button, {}, false, true);
    EXPECT_EQ (tiny.maxAlpha ({ 0, 0, 5, 30 }), 0);

    // Text: the on colour when down, unless the press is a right click the button ignores.
    const auto textColourWhenDown = [&] (bool ignored)
    {
        juce::TextButton b ("MMMM");
        b.setSize (80, 40);
        b.getProperties().set ("isRightMouseButtonAndIgnore", ignored);
        look.fontPercent = 60.0f;
        uitest::Canvas c (80, 40);
        look.drawButtonText (c.g, b, false, true);
        return c.contains (c.image.getBounds(), look.textOnColour) ? look.textOnColour : look.textOffColour;
    };
    EXPECT_EQ (textColourWhenDown (false), look.textOnColour);
    EXPECT_EQ (textColourWhenDown (true), look.textOffColour);
}
