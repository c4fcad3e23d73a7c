/*
 * Checks which texts QLXmlGuard::parse turns into an element tree and which it answers with null.
 * parseText hands over a string with its full length, and nested builds documents of a chosen
 * depth, so the refusing and the accepting test sit on both sides of the same nesting limit. The
 * size cap is probed one byte past its end, first in memory and then through a file in a temporary
 * folder. Text and files are also read in the outer-only mode, which keeps the root and leaves out
 * its children.
 */
#include "core/QLXmlGuard.h"

#include "QLTestSupport.h"

#include <filesystem>
#include <string>

namespace
{
    std::unique_ptr<juce::XmlElement> parseText (const std::string& text, bool outerOnly = false)
    {
        // Passing the size along lets a zero byte inside the text reach the parser instead of
        // ending the text there.
        return QLXmlGuard::parse (text.data(), text.size(), outerOnly);
    }

    // The root counts as one level: nested (2) gives "<a><a></a></a>", and nested (0) gives an
    // empty text.
    std::string nested (int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    }
} // namespace

TEST (XmlGuard, RefusesUnsafeOrMalformedDocuments)
{
    using namespace std::string_literals;

    struct Case
    {
        const char* what;
        std::string text;
    };

    // The zero-byte row needs the s suffix: without it the string would end at the zero and arrive
    // as "<a>".
    const Case cases[] = {
        { "empty", "" },
        { "entity declared in a document type", "<!DOCTYPE a [<!ENTITY e \"xxxxxxxx\">]><a>&e;</a>" },
        { "document type in lower case", "<!doctype a><a/>" },
        { "lead byte at the very end", "<a/>\xf0" },
        { "lead byte without continuation", "<a b=\"\xc3\"/>" },
        { "stray continuation byte", "<a b=\"\x80\"/>" },
        { "overlong form", "<a b=\"\xc0\xaf\"/>" },
        { "overlong three-byte form", "<a b=\"\xe0\x80\xaf\"/>" },
        { "surrogate", "<a b=\"\xed\xa0\x80\"/>" },
        { "beyond U+10FFFF", "<a b=\"\xf4\x90\x80\x80\"/>" },
        { "zero byte inside the text", "<a>\0</a>"s },
        { "not well-formed", "<a><b></a>" },
        { "nested deeper than the parser's stack allows", nested ((int) QLXmlGuard::maxNestingDepth + 1) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseText (c.text), nullptr) << c.what;

    // Swapping four spaces for four characters keeps the length at the cap plus one. XML allows
    // whitespace after the root, so the size alone is the reason to refuse this text.
    std::string huge (QLXmlGuard::maxDocumentBytes + 1, ' ');
    huge.replace (0, 4, "<a/>");
    EXPECT_EQ (parseText (huge), nullptr) << "over the size cap";
}

TEST (XmlGuard, AcceptsWellFormedDocuments)
{
    using namespace std::string_literals;

    // The value of b holds characters of two, three and four UTF-8 bytes. The tags inside the
    // comment must not count as elements, which leaves one child.
    auto plain = parseText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root a=\"x&gt;y\" "
                            "b=\"\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e\"><!-- <c><c><c> --><Child/></Root>");
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (plain->getTagName(), "Root");
    EXPECT_EQ (plain->getStringAttribute ("a"), "x>y");
    EXPECT_EQ (plain->getStringAttribute ("b"), juce::String::fromUTF8 ("\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e"));
    EXPECT_EQ (plain->getNumChildElements(), 1);

    EXPECT_NE (parseText ("\xef\xbb\xbf<a/>"), nullptr) << "byte-order mark";
    EXPECT_NE (parseText ("<a/>\0\0"s), nullptr) << "zero terminators after the text";
    EXPECT_NE (parseText (nested ((int) QLXmlGuard::maxNestingDepth)), nullptr) << "nesting at the limit";
    EXPECT_NE (parseText ("<a b=\"<<<>>>\" c='/>'><b/><b x=\"/\"/></a>"), nullptr) << "markup characters in values";

    auto outer = parseText ("<a x=\"1\"><b/></a>", true);
    ASSERT_NE (outer, nullptr);
    EXPECT_EQ (outer->getIntAttribute ("x"), 1);
    EXPECT_EQ (outer->getNumChildElements(), 0);

    // A full state of about half a megabyte.
    juce::XmlElement state ("quenlark.veltrace2_State");
    for (int i = 0; i < 2000; ++i)
    {
        auto* child = state.createNewChildElement ("quickPreset" + juce::String (i % 16));
        for (int k = 0; k < 10; ++k)
            child->setAttribute ("value" + juce::String (k), 0.123456789 * (i + k));
    }
    const auto text = state.toString().toStdString();
    ASSERT_GT (text.size(), 500000u);
    auto parsed = parseText (text);
    ASSERT_NE (parsed, nullptr);
    // With false the order of the attributes counts too, so the parser must keep the order in
    // which they were written.
    EXPECT_TRUE (parsed->isEquivalentTo (&state, false));
}

TEST (XmlGuard, ReadsFilesUpToTheCap)
{
    const auto folder = qltest::makeTempFolder ("xmlguard");

    EXPECT_EQ (QLXmlGuard::parseFile (folder.getChildFile ("missing.xml")), nullptr);
    EXPECT_EQ (QLXmlGuard::parseFile (folder), nullptr) << "a folder";

    const auto good = folder.getChildFile ("good.xml");
    good.replaceWithText ("<a x=\"2\"><b/></a>");
    auto parsed = QLXmlGuard::parseFile (good);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getNumChildElements(), 1);
    EXPECT_EQ (QLXmlGuard::parseFile (good, true)->getNumChildElements(), 0);

    const auto big = folder.getChildFile ("big.xml");
    big.replaceWithText ("<a/>");
    // Growing the file fills it up with zeros to one byte past the cap.
    std::filesystem::resize_file (big.getFullPathName().toStdString(), QLXmlGuard::maxDocumentBytes + 1);
    EXPECT_EQ (QLXmlGuard::parseFile (big), nullptr);
}
