// The three font getters: each font is on the typeface built from its embedded bytes (the stand-in
// faces are also installed system-wide, so a family name alone proves nothing), scaled by the
// font-size setting at every call and kerned as asked.

#include "ui/foundation/QLFonts.h"
#include "resources/QLBinaryDataFonts.h"
#include "ui/foundation/QLGlobalSettings.h"

#include "QLTestSupport.h"

#include <functional>

namespace
{
    // Ties a getter to the stored font it should use and to the bytes that font should come from.
    // The stored font is held by reference into the QLFonts singleton, so a Role is only valid
    // while that instance lives.
    struct Role
    {
        const char* name;
        std::function<juce::Font (float, float)> getter;
        const juce::Font& stored;
        const char* data;
        int size;
    };

    // The lambdas give all three getters the same two-argument form, height and kerning, so that
    // the tests can loop over them.
    std::vector<Role> roles()
    {
        auto& fonts = QLFonts::getInstance();
        return {
            { "extra-bold", [] (float h, float k) { return getExtraBoldFont (h, k); }, fonts.extraBold,
              QLBinaryDataFonts::NexaXBold_otf, QLBinaryDataFonts::NexaXBold_otfSize },
            { "regular", [] (float h, float k) { return getRegularFont (h, k); }, fonts.regular,
              QLBinaryDataFonts::NexaRegular_otf, QLBinaryDataFonts::NexaRegular_otfSize },
            { "avant-garde", [] (float h, float k) { return getAvantGardeBoldFont (h, k); }, fonts.avantGardeBold,
              QLBinaryDataFonts::ITC_Avant_Garde_Gothic_LT_Bold_ttf,
              QLBinaryDataFonts::ITC_Avant_Garde_Gothic_LT_Bold_ttfSize },
        };
    }

    /** The outline of a text in a font, to compare faces glyph by glyph. */
    juce::Rectangle<float> outlineBounds (const juce::Font& font, const juce::String& text)
    {
        // Lays the text out at the origin, turns it into a path and returns the path's bounding
        // box. Fonts to be compared need the same height, as the box grows with it.
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        juce::Path path;
        glyphs.createPath (path);
        return path.getBounds();
    }

    // The extra font height lives in a process-wide singleton. It is set to 0 before each test, so
    // that heights come out unscaled, and again afterwards, so that no percentage leaks into other
    // suites.
    class FontsTest : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override { QLGlobalSettings::getInstance().setExtraFontHeight (0); }
        void TearDown() override
        {
            QLGlobalSettings::getInstance().setExtraFontHeight (0);
            qltest::MessageThreadTest::TearDown();
        }
    };
} // namespace

TEST_F (FontsTest, EmbeddedFontsArePresent)
{
    const std::pair<const char*, int> fonts[] = {
        { QLBinaryDataFonts::NexaBook_otf, QLBinaryDataFonts::NexaBook_otfSize },
        { QLBinaryDataFonts::NexaHeavy_otf, QLBinaryDataFonts::NexaHeavy_otfSize },
        { QLBinaryDataFonts::NexaXBold_otf, QLBinaryDataFonts::NexaXBold_otfSize },
        { QLBinaryDataFonts::NexaRegular_otf, QLBinaryDataFonts::NexaRegular_otfSize },
        { QLBinaryDataFonts::ITC_Avant_Garde_Gothic_LT_Bold_ttf,
          QLBinaryDataFonts::ITC_Avant_Garde_Gothic_LT_Bold_ttfSize },
    };

    for (const auto& [data, size] : fonts)
    {
        // Asserted first, because the check below reads four bytes from the data.
        ASSERT_GT (size, 1000);
        // OpenType with CFF outlines: "OTTO".
        EXPECT_EQ (juce::String (data, 4), "OTTO");
        // The signature alone does not show that the data can be used, so JUCE also has to build a
        // typeface from it.
        EXPECT_NE (juce::Typeface::createSystemTypefaceFor (data, (size_t) size), nullptr);
    }
}

TEST_F (FontsTest, EachGetterHoldsTheTypefaceBuiltFromItsBytes)
{
    for (const auto& role : roles())
    {
        const auto stored = role.stored.getTypefacePtr();
        ASSERT_NE (stored, nullptr) << role.name;

        const auto font = role.getter (17.0f, 0.0f);
        // Pointers are compared, not names, so this holds only if the getter hands out the stored
        // typeface itself. The next line repeats it with another height and kerning, which must
        // not lead to another face.
        EXPECT_EQ (font.getTypefacePtr().get(), stored.get()) << role.name;
        EXPECT_EQ (role.getter (9.0f, 0.1f).getTypefacePtr().get(), stored.get()) << role.name;

        // Not what a lookup by family name would give.
        const juce::Font byName (font.getTypefaceName(), font.getTypefaceStyle(), 17.0f);
        EXPECT_NE (byName.getTypefacePtr().get(), stored.get()) << role.name;

        // The same outlines as a face made afresh from the embedded bytes.
        const juce::Font fresh (juce::Typeface::createSystemTypefaceFor (role.data, (size_t) role.size));
        EXPECT_EQ (stored->getName(), fresh.getTypefacePtr()->getName()) << role.name;
        // Both sides are at height 17, which works only because the fixture keeps the extra height
        // at 0; at 10 % the getter's font would be 18.7 high.
        EXPECT_EQ (outlineBounds (font, "Veltrace 2"), outlineBounds (fresh.withHeight (17.0f), "Veltrace 2"))
            << role.name;
    }
}

TEST_F (FontsTest, TheThreeFacesDiffer)
{
    const auto faces = roles();

    // Compares each pair once: 0 with 1, 0 with 2 and 1 with 2. At equal height and kerning, two
    // getters on the same face would give equal widths.
    for (size_t i = 0; i < faces.size(); ++i)
        for (size_t j = i + 1; j < faces.size(); ++j)
            EXPECT_NE (faces[i].getter (20.0f, 0.0f).getStringWidthFloat ("WARNING DEFAULT"),
                       faces[j].getter (20.0f, 0.0f).getStringWidthFloat ("WARNING DEFAULT"))
                << faces[i].name << " / " << faces[j].name;
}

TEST_F (FontsTest, HeightsScaleWithTheSettingAtEveryCall)
{
    struct Case
    {
        int percent;
        float height, expected;
    };

    // The result is height * (1 + percent / 100), so 15.4 at 20 % gives 18.48. Percentages outside
    // 0 to 20 act like the nearest end: 35 gives 12 as 20 does, and -5 leaves 10 unchanged. The
    // height limits apply after scaling: 9000 becomes 10800 and is cut to 10000, and 0 is raised
    // to 0.1.
    const Case cases[] = {
        { 0, 10.0f, 10.0f },   { 10, 10.0f, 11.0f }, { 20, 10.0f, 12.0f },
        { 15, 10.0f, 11.5f },  { 35, 10.0f, 12.0f }, { -5, 10.0f, 10.0f },
        { 20, 15.4f, 18.48f }, { 0, 0.0f, 0.1f },    { 20, 9000.0f, 10000.0f }, // the framework's height limits
    };

    for (const auto& c : cases)
    {
        // The setting changes while the stored fonts stay alive, so a getter that kept a scaled
        // font from an earlier round would fail here.
        QLGlobalSettings::getInstance().setExtraFontHeight (c.percent);

        for (const auto& role : roles())
            EXPECT_NEAR (role.getter (c.height, 0.0f).getHeight(), c.expected, 1.0e-4f)
                << role.name << " at " << c.percent << " %";
    }
}

TEST_F (FontsTest, KerningIsPassedOn)
{
    for (const auto& role : roles())
    {
        EXPECT_FLOAT_EQ (role.getter (12.0f, 0.1f).getExtraKerningFactor(), 0.1f) << role.name;
        EXPECT_FLOAT_EQ (role.getter (12.0f, 0.0f).getExtraKerningFactor(), 0.0f) << role.name;
        // Checks the effect as well as the stored factor. Extra kerning is a share of the font
        // height, so 0.1 at height 12 adds about 1.2 per character.
        EXPECT_GT (role.getter (12.0f, 0.1f).getStringWidthFloat ("KERNING"),
                   role.getter (12.0f, 0.0f).getStringWidthFloat ("KERNING"))
            << role.name;
    }
}

TEST_F (FontsTest, WithoutASettingsFileFontsAreUnscaled)
{
    // This process's home is fresh: no settings file was ever written there.
    const QLGlobalSettings fresh (QLGlobalSettings::getInstance().getFile());
    // Other tests in this process change the setting too, so this also requires that none of those
    // calls has left a file behind.
    EXPECT_FALSE (fresh.getFile().exists());
    EXPECT_EQ (fresh.getExtraFontHeight(), 0);
    // The getter reads the shared settings instance, not the fresh one above; the fixture has set
    // that one to 0.
    EXPECT_FLOAT_EQ (getRegularFont (10.0f).getHeight(), 10.0f);
}
