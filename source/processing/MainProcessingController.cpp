#include "MainProcessingController.h"

#include "ProcessingRequests.h"

const juce::StringArray MainProcessingController::defaultTruePreferences { "ShowTooltips", "UseOpenGL",
                                                                           "normalizeReferenceTrackTargets" };

MainProcessingController::MainProcessingController (Context context)
    : zuvo::MainProcessingController<MainProcessingModel> (context, { Parameters::general_bypass }),
      targets (*this, makeFactoryTargets()),
      spectralAnalysis (*this, getModel()->getSpectralAnalysisModel(), targets),
      referenceFileLoader (*this, targets),
      levelMeter (*this, getModel()->getSpectralAnalysisModel()),
      presets (*this)
{
    setPreferenceDefaults();
    sendStartupAnalytics (context.wrapperType);

    // Registered directly, not through the base: the handler holds its own copy of the text.
    getProcessorMemory().requests.registerHandler (ProcessingRequests::getPluginWrapperType, std::string(),
                                                   [wrapperType = context.wrapperType] { return wrapperType; });

    // Every parameter holds its default and nothing has been restored yet: the preset "default"
    // gets the factory state (written only when the file holds anything else) and is selected.
    presets.saveDefaultPreset();
}

MainProcessingController::~MainProcessingController() = default;

void MainProcessingController::parameterValueChanged (std::string_view, const movra::ParameterValue&)
{
}

void MainProcessingController::setPreferenceDefaults()
{
    auto* preferences = zuvo::PreferencesManager::getInstance();

    if (preferences == nullptr)
        return;

    preferences->initialise (applicationId);

    for (const auto& key : defaultTruePreferences)
        if (! preferences->hasValue (key))
            preferences->setValue (key, "true", 1);
}

void MainProcessingController::sendStartupAnalytics (const std::string& wrapperType)
{
    // Without the user's consent nothing is created, queued or sent.
    auto* preferences = zuvo::PreferencesManager::getInstance();

    if (preferences == nullptr || ! preferences->getBool (analytics.getConsentKey()))
        return;

    // Only the first instance of the process with consent installs its destination; the others'
    // are discarded here and their start-up events go to the installed one.
    zuvo::AnalyticsController::Destinations destinations;
    destinations.push_back (std::make_unique<zuvo::RelayedGoogleAnalyticsDestination> (
        applicationId, preferences->getValue (analytics.getUserIdKey()), false));
    analytics.setDestinations (destinations);

    juce::StringPairArray parameters;
    parameters.set ("wrapperType", juce::String (wrapperType));
    juce::Analytics::getInstance()->logEvent ("startup", parameters, 0);
}

void MainProcessingController::setLoadedStateVersion (movra::StateTree&, const movra::StateVersion& version)
{
    loadedStateVersion = version;
}

void MainProcessingController::setRestoringState (bool isRestoring)
{
    zuvo::MainProcessingController<MainProcessingModel>::setRestoringState (isRestoring);

    if (isRestoring)
        return;

    const auto& v = loadedStateVersion;
    if (v.major != 1 || v.minor != 0 || v.fix > 2)
        return;

    // States of 1.0.0 to 1.0.2 kept the reference-zone value in the internal parameter. This runs
    // inside the host's restore call: nothing may leave it.
    try
    {
        auto& link = getParameterLink();
        link.setValue (Parameters::hose_target_mean.id, link.getValue (Parameters::hose_target_mean_internal.id));

        const auto internal = std::get<float> (link.getValue (Parameters::hose_target_mean_internal.id));
        getProcessorMemory().resources.setResource (movra::ResourceSpecs::hoseTargetMean, internal);
    }
    catch (...)
    {
    }
}
