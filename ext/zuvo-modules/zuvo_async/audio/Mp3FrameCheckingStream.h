#pragma once

#include <memory>
#include <vector>

#include <juce_core/juce_core.h>

namespace zuvo
{
/** The frames Mp3FrameTable accepted, as JUCE's MP3 decoder reads them, each checked again as it
    is read. The walk vets a file's frames when it opens it; the decoder reads them later, and a
    file rewritten in place in between (a program bouncing to the same path) would hand it frames
    nobody vetted. So every frame is read whole into a buffer of our own, checked there
    (Mp3FrameTable::isAcceptedFrame, and the length its header gives), and the decoder is given
    those bytes and no others. At a frame that no longer passes, the stream ends and
    hasFoundChangedFrame says so. */
class Mp3FrameCheckingStream : public juce::InputStream
{
public:
    /** frames: the accepted frames back to back (VettedAudioStream), their bytes from its start to
        framesEnd; what follows (the zeros up to the decoder's minimum) is passed on as it is. */
    Mp3FrameCheckingStream (std::unique_ptr<juce::InputStream> frames, juce::uint32 firstHeader, juce::int64 framesEnd);

    /** Whether a frame read did not pass its check; nothing of it or after it was given out. */
    bool hasFoundChangedFrame() const noexcept { return changed; }

    juce::int64 getTotalLength() override { return totalLength; }
    bool isExhausted() override { return changed || position >= totalLength; }
    int read (void* destination, int numBytes) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    /** Reads and checks the frame that holds the position into the buffer. */
    bool loadFrameHolding (juce::int64 framePosition);

    std::unique_ptr<juce::InputStream> source;
    const juce::uint32 firstHeader;
    const juce::int64 framesEnd, totalLength;
    juce::int64 position = 0;
    /** Where each frame found so far starts; the next one starts at knownEnd. */
    std::vector<juce::int64> frameStarts;
    juce::int64 knownEnd = 0;
    juce::int64 bufferStart = -1;
    int bufferBytes = 0;
    juce::HeapBlock<juce::uint8> buffer;
    bool changed = false;

    JUCE_DECLARE_NON_COPYABLE (Mp3FrameCheckingStream)
};
} // namespace zuvo
