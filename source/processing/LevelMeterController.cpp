/*
 * Listens to the spectral analysis model for as long as the controller exists and turns each
 * analysis callback into one packet on the processor memory's stream, pairing the model's RMS
 * levels with its peak levels.
 */
#include "LevelMeterController.h"

#include "StreamPublishing.h"

LevelMeterController::LevelMeterController (zuvo::ProcessingController& parent, SpectralAnalysisModel& analysisModel)
    : zuvo::ProcessingController (parent, controllerName),
      model (analysisModel)
{
    model.addListener (this);
    movra::prepareStream<movra::LevelTriple> (getProcessorMemory().stream);
}

LevelMeterController::~LevelMeterController()
{
    model.removeListener (this);
}

void LevelMeterController::newAnalysisData (SpectralAnalysisModel& analysisModel)
{
    static_assert (SpectralAnalysisModel::maxChannels == movra::numMeterChannels);

    // Row order is the stream's channel order: RMS stays first, peak second.
    const std::array<std::array<float, movra::numMeterChannels>, 2> levels { analysisModel.getRmsLevels(),
                                                                             analysisModel.getPeakLevels() };
    publishPacket (getProcessorMemory().stream, movra::LevelTriple::streamId, levels);
}
