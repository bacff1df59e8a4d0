/*
BEGIN_JUCE_MODULE_DECLARATION
  ID:               zuvo_dsp
  vendor:           korvane
  version:          1.0.3
  name:             zuvo signal analysis
  description:      Process spec, channel blocks, vector maths, windows, real FFT, short-time
                    Fourier transform, band projection analyzer, level meter and smoothers.
  dependencies:     juce_core juce_audio_basics juce_dsp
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
