#pragma once

#include <atomic>

#include <juce_gui_basics/juce_gui_basics.h>

namespace zuvo
{
/** A development window listing, for every registered renderer, its name, frames per second and
    average milliseconds per frame, refreshed twice a second.

    A renderer registers once (addNewRenderer) and then adds each frame's duration in
    high-resolution ticks, and one frame, to its record from its own thread; the 500 ms timer
    reads and zeroes the records. The window is a process-wide singleton made on the message
    thread; registration may come from any thread once it exists and stops the timer meanwhile. */
class OpenGLPerformanceMonitor : public juce::DocumentWindow,
                                 public juce::DeletedAtShutdown,
                                 public juce::HighResolutionTimer
{
public:
    struct MeasurementValues
    {
        std::atomic<juce::int64> ticks { 0 };
        std::atomic<juce::int32> frames { 0 };
    };

    class PerformanceValueTable : public juce::Component, public juce::TableListBoxModel
    {
    public:
        explicit PerformanceValueTable (OpenGLPerformanceMonitor& monitor);

        int getNumRows() override;
        void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
        void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
        void resized() override;

        juce::TableListBox& getTable() noexcept { return table; }

    private:
        juce::TableListBox table;
        OpenGLPerformanceMonitor& monitor;
    };

    /** Use getInstance (message thread). */
    OpenGLPerformanceMonitor();
    ~OpenGLPerformanceMonitor() override;

    /** The record the renderer adds its frames to; it lives until removeRenderer. */
    MeasurementValues* addNewRenderer (juce::Component* renderer);
    void removeRenderer (MeasurementValues* record);

    void hiResTimerCallback() override;

    int getNumRenderers() const;
    /** The text of a table cell: column 1 the name, 2 the frames per second, 3 the milliseconds
        per frame (two decimals; -1.00 when no frame was counted). */
    juce::String getCellText (int row, int column) const;
    double getFramesPerSecond (int row) const;
    double getMsPerFrame (int row) const;
    PerformanceValueTable* getValueTable() const noexcept { return valueTable.get(); }

    JUCE_DECLARE_SINGLETON (OpenGLPerformanceMonitor, false)

private:
    void rendererAddedOrRemoved();
    void createContent();
    void closeButtonPressed() override { setVisible (false); }

    std::atomic<int> numRenderers { 0 };
    std::unique_ptr<PerformanceValueTable> valueTable;
    juce::OwnedArray<MeasurementValues> measurements;
    std::vector<juce::int64> tickSnapshot;
    std::vector<juce::int32> frameSnapshot;
    std::vector<double> framesPerSecond;
    std::vector<double> msPerFrame;
    juce::StringArray rendererNames;
    // The figures are written on the timer thread and by registration, and read by the table's
    // painting on the message thread.
    mutable juce::CriticalSection figuresLock;
    std::atomic<bool> contentRequested { false };
};
} // namespace zuvo
