#pragma once

#include <string>

#include <zuvo_analytics/zuvo_analytics.h>
#include <zuvo_processing/zuvo_processing.h>

#include "LevelMeterController.h"
#include "MainProcessingModel.h"
#include "SpectralAnalysisController.h"
#include "presets/PresetController.h"
#include "analysis/LTASAnalyzer.h"
#include "targets/ReferenceFileLoaderController.h"
#include "targets/TargetController.h"

/** The product's root controller. It owns every other controller of the processor; at
    construction it writes the preference defaults, sends the start-up event (only with the
    user's consent), answers "get_plugin_wrapper_type" and saves the fresh state as the preset
    "default". During a state restore it records which version wrote the state and, when the
    restore ends, repairs states written by 1.0.0 to 1.0.2.

    Built and destroyed on the message thread; setLoadedStateVersion and setRestoringState run
    on the thread of the host's state call; setPlayheadAvailable and playbackStateChanged on the
    audio thread. */
class MainProcessingController : public zuvo::MainProcessingController<MainProcessingModel>
{
public:
    using Context = movra::ProcessingControllerContext<MainProcessingModel>;

    static constexpr const char* applicationId = "com.korvane.arvoquintel";

    /** The keys whose value is set to "true" when the user's preferences have none. */
    static const juce::StringArray defaultTruePreferences;

    /** The context is taken as a copy; its three state functions move into the root. */
    explicit MainProcessingController (Context context);
    ~MainProcessingController() override;

    /** Listens to general_bypass and ignores its changes. */
    void parameterValueChanged (std::string_view id, const movra::ParameterValue& value) override;

    void setLoadedStateVersion (movra::StateTree& node, const movra::StateVersion& version) override;
    const movra::StateVersion& getLoadedStateVersion() const noexcept { return loadedStateVersion; }

    /** With false it lowers the restore flag and, for a state of 1.0.0 to 1.0.2, takes the
        reference-zone value from hose_target_mean_internal. Nothing leaves it. */
    void setRestoringState (bool isRestoring) override;

    /** Audio thread, from the wrapper's transport following. */
    void setPlayheadAvailable (bool available) noexcept { spectralAnalysis.setPlayheadAvailable (available); }
    void playbackStateChanged (bool playing) noexcept { spectralAnalysis.playbackStateChanged (playing); }

    zuvo::AnalyticsController& getAnalyticsController() noexcept { return analytics; }
    TargetController& getTargetController() noexcept { return targets; }
    SpectralAnalysisController& getSpectralAnalysisController() noexcept { return spectralAnalysis; }
    LevelMeterController& getLevelMeterController() noexcept { return levelMeter; }
    PresetController& getPresetController() noexcept { return presets; }

private:
    void setPreferenceDefaults();
    void sendStartupAnalytics (const std::string& wrapperType);

    zuvo::AnalyticsController analytics;
    TargetController targets;
    SpectralAnalysisController spectralAnalysis;
    Common::ReferenceFileLoaderController<LTASAnalyzer, ReferenceFileTarget, TargetController> referenceFileLoader;
    LevelMeterController levelMeter;
    PresetController presets;
    movra::StateVersion loadedStateVersion;
};
