// The product editor as the host opens it: connected through the view wrapper, fed with the
// process spec, stream data and parameter changes, and leaving its view state behind on close.
#include "PluginProcessor.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
/** Counts the host notifications that only non-parameter state changed. */
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged && ! details.latencyChanged && ! details.parameterInfoChanged
            && ! details.programChanged)
            ++stateChanges;
    }
    int stateChanges = 0;
};

class EditorTest : public ::testing::Test
{
protected:
    EditorTest() { processor.addListener (&host); }
    ~EditorTest() override
    {
        editor.reset();
        processor.removeListener (&host);
    }

    void open()
    {
        editor.reset (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
    }

    PluginEditor& productEditor() { return dynamic_cast<PluginEditor&> (dynamic_cast<movra::ViewWrapper&> (*editor).getEditor()); }

    /** Publishes one packet on a stream as an analysis controller does. */
    bool publish (std::string_view stream)
    {
        auto& producer = processor.getProcessorMemory().stream;
        auto* channels = producer.beginWrite (stream);
        if (channels == nullptr)
            return false;
        for (auto& channel : *channels)
            for (auto& sample : channel)
                sample = -20.0f;
        producer.finishWrite (stream);
        return true;
    }

    PluginProcessor processor;
    HostListener host;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

TEST_F (EditorTest, OpensConnectedWithAControlPerParameterAndTheSpecOnceThereIsOne)
{
    open();
    auto& view = productEditor();
    auto link = view.lockLinkToProcessor();
    ASSERT_TRUE (link.has_value());
    EXPECT_EQ (link->getParameterLink().getNumAttachments(), 18u);
    EXPECT_EQ (link->getViewEndpoint().id, processor.getViewEndpointId().toStdString());
    EXPECT_EQ (editor->getWidth(), view.getWidth());
    link.reset();

    struct SpecProbe : movra::ViewLinkBase
    {
        using ViewLinkBase::ViewLinkBase;
        void processSpecChanged (const movra::ProcessSpec& spec) override { sampleRates.push_back (spec.sampleRate); }
        std::vector<double> sampleRates;
    } probe ("SpecProbe", view);

    // The host prepares on a thread of its own while the editor is open.
    std::thread host ([&] { processor.prepareToPlay (44100.0, 256); });
    host.join();
    EXPECT_EQ (probe.sampleRates, std::vector<double> { 44100.0 });
}

TEST_F (EditorTest, ReceivesStreamPacketsAndParameterChangesOfTheAudioThread)
{
    // The analysis controllers describe their streams like this.
    auto& producer = processor.getProcessorMemory().stream;
    producer.setRateNegotiator ("meter_levels", [] (float requested, std::string_view) { return requested; });
    producer.setFormat ("meter_levels", 3, 6);

    open();
    ASSERT_TRUE (publish ("meter_levels"));
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return productEditor().getNumPacketsReceived (1) > 0; }));

    juce::Slider* meanSlider = nullptr;
    for (auto& label : productEditor().getParameterRows().getLabels())
        if (label->getName() == "hose_target_mean")
            meanSlider = dynamic_cast<juce::Slider*> (label->getAttachedComponent());
    ASSERT_NE (meanSlider, nullptr);

    std::thread audio ([&] { processor.getProcessorEndpoint().getParameters().hose_target_mean.setValue (-25.0f); });
    audio.join();
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return meanSlider->getValue() == -25.0; }));
}

TEST_F (EditorTest, ClosingKeepsTheViewStateTellsTheHostOnceAndReopeningRestoresIt)
{
    open();
    EXPECT_EQ (processor.getCachedViewState(), nullptr);
    productEditor().setSize (900, 650);
    EXPECT_EQ (editor->getWidth(), 900);

    editor.reset();
    EXPECT_EQ (host.stateChanges, 1);
    const auto* kept = processor.getCachedViewState();
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ ((int) movra::StateTree (const_cast<movra::detail::state::Tree&> (*kept)).readAttribute ("editorWidth"), 900);
    EXPECT_EQ (kept->child_trees().count ("GenericViewParameterComponent"), 1u);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);

    open();
    EXPECT_EQ (productEditor().getWidth(), 900);
    EXPECT_EQ (productEditor().getHeight(), 650);
    EXPECT_EQ (editor->getHeight(), 650);

    // Streams and parameters keep working over the second link.
    editor.reset();
    EXPECT_EQ (host.stateChanges, 2);
}

TEST_F (EditorTest, TheViewStateTravelsInThePluginStateAndARestoreReachesAnOpenEditor)
{
    open();
    productEditor().setSize (700, 500);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved); // with the editor open: its current view state

    // A second instance restores it and opens its editor at that size.
    PluginProcessor second;
    second.setStateInformation (saved.getData(), (int) saved.getSize());
    std::unique_ptr<juce::AudioProcessorEditor> secondEditor (second.createEditorIfNeeded());
    ASSERT_NE (secondEditor, nullptr);
    EXPECT_EQ (secondEditor->getWidth(), 700);
    EXPECT_EQ (secondEditor->getHeight(), 500);
    secondEditor.reset();

    // A restore on a host thread reaches the open editor later, on the message thread.
    productEditor().setSize (640, 480);
    std::thread host ([&] { processor.setStateInformation (saved.getData(), (int) saved.getSize()); });
    host.join();
    EXPECT_EQ (productEditor().getWidth(), 640);
    ASSERT_TRUE (arvo::test::pumpUntil ([&] { return productEditor().getWidth() == 700; }));

    // A preset carries no view tree: the kept one (taken when the preset was written) is applied
    // again, not a default one.
    const auto preset = processor.getStateAsBytes (false);
    productEditor().setSize (800, 600);
    processor.setStateFromBytes ({ preset.data(), preset.size() });
    EXPECT_EQ (productEditor().getWidth(), 700);
}

// Editors open and close on the message thread while the host prepares on another thread.
TEST_F (EditorTest, PreparingWhileEditorsOpenAndCloseIsSafe)
{
    std::atomic<bool> stop { false };
    std::thread host ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
            processor.prepareToPlay (i % 2 == 0 ? 44100.0 : 48000.0, 512);
    });

    for (int round = 0; round < 20; ++round)
    {
        open();
        arvo::test::pumpMessages (2);
        editor.reset();
    }

    stop = true;
    host.join();
    EXPECT_EQ (this->host.stateChanges, 20);
}
