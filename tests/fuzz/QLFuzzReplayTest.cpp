// Replays the seed corpus and every committed crash input through the fuzz entry points.

#include "QLFuzzEntries.h"
#include "QLTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
    struct Input
    {
        std::string entry, folder, path;
    };

    void PrintTo (const Input& input, std::ostream* os)
    {
        *os << input.path;
    }

    // Runs while the tests are being registered, before any of them starts. The files are sorted
    // because a directory listing has no fixed order; a folder that does not exist adds nothing.
    std::vector<Input> findInputs()
    {
        const juce::File root (VELTRACE_FUZZ_DIR);
        std::vector<Input> inputs;

        for (const auto& entry : qlfuzz::getEntries())
        {
            for (const auto* folder : { "corpus", "regressions" })
            {
                const auto dir = root.getChildFile (folder).getChildFile (entry.name);
                auto files = dir.findChildFiles (juce::File::findFiles, false);
                files.sort();

                for (const auto& file : files)
                    if (! file.isHidden())
                        inputs.push_back ({ entry.name, folder, file.getFullPathName().toStdString() });
            }
        }

        return inputs;
    }

    // Test names may hold only letters, digits and underscores, so a-b.xml in the corpus of
    // preset_file becomes corpus_preset_file_a_b_xml. Files of one folder that differ only in
    // punctuation would clash.
    std::string inputName (const ::testing::TestParamInfo<Input>& info)
    {
        auto name =
            info.param.folder + "_" + info.param.entry + "_" + juce::File (info.param.path).getFileName().toStdString();
        std::replace_if (
            name.begin(), name.end(), [] (char c) { return ! std::isalnum ((unsigned char) c); }, '_');
        return name;
    }

    class FuzzReplay : public qltest::MessageThreadTest, public ::testing::WithParamInterface<Input>
    {
    protected:
        static void TearDownTestSuite() { qlfuzz::releaseSharedState(); }
    };
} // namespace

TEST_P (FuzzReplay, RunsWithoutBreakingAProperty)
{
    const auto* entry = qlfuzz::findEntry (GetParam().entry);
    ASSERT_NE (entry, nullptr);

    juce::MemoryBlock bytes;
    juce::File (GetParam().path).loadFileAsData (bytes);

    std::vector<std::string> failures;
    // Without a handler the first broken property would abort the process and lose the remaining
    // inputs. With one, the entry can go on, so one input may report several failures.
    qlfuzz::setFailureHandler ([&failures] (const std::string& what) { failures.push_back (what); });
    entry->function (static_cast<const uint8_t*> (bytes.getData()), bytes.getSize());
    // The handler refers to the local vector, so it is taken off before that goes out of scope.
    qlfuzz::setFailureHandler ({});

    for (const auto& failure : failures)
        ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P (Inputs, FuzzReplay, ::testing::ValuesIn (findInputs()), inputName);
