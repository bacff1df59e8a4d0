// The combined target reads the user's preferences: point HOME at a temporary folder before the
// first test runs and give the shared preferences manager a store of its own there.
#include "../zuvo_utilities/TemporaryHome.h"

#include <zuvo_utilities/zuvo_utilities.h>

#include <gtest/gtest.h>

namespace
{
struct IsolatedPreferences : public ::testing::Environment
{
    void SetUp() override
    {
        arvo::test::TemporaryHome::get();
        zuvo::PreferencesManager::getInstance()->initialise ("com.korvane.arvoquintel.targettests");
    }
};

// Runs once main has started JUCE, before the first test.
auto* const environment = ::testing::AddGlobalTestEnvironment (new IsolatedPreferences());
} // namespace
