// gtest entry shared by every suite: JUCE is initialised for the whole run and the test thread is
// the message thread, so code that posts to the message thread can be driven with pumpMessages.
#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    const int result = RUN_ALL_TESTS();
    return result;
}
