/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               zuvo_dsp
  vendor:           korvane
  version:          1.0.3
  name:             zuvo signal analysis
  description:      Process spec, channel blocks, vector maths, windows, real FFT, short-time
                    Fourier transform, band projection analyzer, level meter and smoothers.
  dependencies:     juce_core juce_audio_basics juce_dsp zuvo_utilities
END_JUCE_MODULE_DECLARATION
*/
#pragma once

#include <juce_core/juce_core.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "processing/ProcessSpec.h"
#include "containers/ChannelBlock.h"
#include "containers/RingBuffer.h"
#include "containers/Vector.h"
#include "containers/Lanes.h"
#include "containers/Listeners.h"
#include "maths/ConstexprMaths.h"
#include "maths/VectorMaths.h"
#include "maths/DecibelMaths.h"
#include "maths/SpectrumKernels.h"
#include "system/CpuFeatures.h"
#include "fft/FftwSupport.h"
#include "fft/RealFFT.h"
#include "fft/PffftRealFFT.h"
#include "windows/Windows.h"
#include "analysis/ShortTimeFourierTransform.h"
#include "containers/AlignedBuffer.h"
#include "bands/BandGenerator.h"
#include "bands/BandProjection.h"
#include "bands/MagnitudeProjection.h"
#include "analysis/LevelMeter.h"
#include "analysis/LevelUtilities.h"
#include "analysis/AnalyzerWithBandProjection.h"
#include "smoothing/DataSmoother.h"
#include "smoothing/EnvelopeFollower.h"
#include "containers/SampleBlock.h"
#include "containers/BlockUtilities.h"
#include "containers/DelayRing.h"
#include "containers/BlockFifo.h"
#include "containers/SpscPointerQueue.h"
#include "maths/SimdFunctions.h"
#include "statistics/Histogram.h"
#include "statistics/LoudnessAlgorithms.h"
#include "statistics/SerializableHistogram.h"
#include "mixing/Mixer.h"
#include "mixing/MidSideGain.h"
#include "framing/WindowNormalisation.h"
#include "framing/BlockFramer.h"
#include "metering/UpsamplingChain.h"
#include "metering/TruePeakMeter.h"
#include "convolution/ComplexKernels.h"
#include "convolution/PartitionedConvolution.h"
#include "analysis/ChannelRmsMeter.h"
#include "tools/VectorTools.h"
#include "bands/FrequencyScales.h"
#include "filters/Biquad.h"
#include "loudness/EBULoudnessMeter.h"
#include "dynamics/Ballistics.h"
#include "dynamics/DynamicsProcessors.h"
#include "mixing/GainRamp.h"
#include "metering/OversamplingStage.h"
#include "spectral/OverlapAddProcessor.h"
#include "spectral/FIRProcessor.h"
#include "convolution/PartitionedConvolver.h"
