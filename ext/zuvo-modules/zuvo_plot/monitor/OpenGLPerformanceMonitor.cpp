/*
 * Measures how fast registered renderers draw and shows the figures in a table window. Renderers
 * add ticks and frames to their records; every 500 ms the timer thread swaps these counters for
 * zero, turns them into rates under figuresLock and posts a repaint, and the table's painting
 * reads the rates back as cell text. Names, records, snapshots and rates are parallel arrays whose
 * shared index is the table row, so they grow and shrink together under that lock. Registering and
 * removing both stop the timer first and restart it last.
 */
namespace zuvo
{
namespace
{
    constexpr int tickPeriodMs = 500;
    const juce::Colour outlineColour (0xff808080);
} // namespace

JUCE_IMPLEMENT_SINGLETON (OpenGLPerformanceMonitor)

OpenGLPerformanceMonitor::PerformanceValueTable::PerformanceValueTable (OpenGLPerformanceMonitor& owner)
    : table ({}, this), monitor (owner)
{
    table.setColour (juce::ListBox::outlineColourId, outlineColour);
    table.setOutlineThickness (1);
    addAndMakeVisible (table);
}

int OpenGLPerformanceMonitor::PerformanceValueTable::getNumRows()
{
    return monitor.getNumRenderers();
}

void OpenGLPerformanceMonitor::PerformanceValueTable::paintRowBackground (juce::Graphics& g, int, int, int, bool)
{
    g.fillAll (getLookAndFeel().findColour (juce::ListBox::backgroundColourId));
}

void OpenGLPerformanceMonitor::PerformanceValueTable::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    g.setColour (getLookAndFeel().findColour (juce::ListBox::textColourId));
    g.drawText (monitor.getCellText (row, column), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
    g.setColour (getLookAndFeel().findColour (juce::ListBox::backgroundColourId));
    g.fillRect (width - 1, 0, 1, height);
}

void OpenGLPerformanceMonitor::PerformanceValueTable::resized()
{
    table.setBounds (getLocalBounds().reduced (8));
}

//==============================================================================
OpenGLPerformanceMonitor::OpenGLPerformanceMonitor()
    : juce::DocumentWindow ("OpenGL Performance Monitor", juce::Colour (0xff555555), juce::DocumentWindow::allButtons, true)
{
    // The timer thread posts through weak references to this window; their shared pointer is
    // made here, on the message thread.
    [[maybe_unused]] const juce::WeakReference<juce::Component> reference (this);
}

OpenGLPerformanceMonitor::~OpenGLPerformanceMonitor()
{
    // The timer goes first, since its callback uses members about to be destroyed. The window does
    // not own the table, so it must let go of it before reset deletes it.
    stopTimer();
    clearContentComponent();
    valueTable.reset();
    clearSingletonInstance();
}

void OpenGLPerformanceMonitor::createContent()
{
    valueTable = std::make_unique<PerformanceValueTable> (*this);
    valueTable->setSize (350, 250);

    auto& header = valueTable->getTable().getHeader();
    header.addColumn ("Renderer", 1, 150, 100, 1000);
    header.addColumn ("FPS", 2, 80, 100, 1000);
    header.addColumn ("ms per frame", 3, 80, 100, 1000);

    // The window fits itself to the table here, so the table needs its size before this call and
    // centring has to come after it.
    setContentNonOwned (valueTable.get(), true);
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

OpenGLPerformanceMonitor::MeasurementValues* OpenGLPerformanceMonitor::addNewRenderer (juce::Component* renderer)
{
    // The exchange lets one caller through, so the content is built once even when two threads
    // register at the same time.
    if (! contentRequested.exchange (true))
        AsyncInvoker::callAsync (static_cast<juce::Component*> (this), [this] { createContent(); });

    // Done before figuresLock is taken: stopTimer can wait for a running callback, and that
    // callback needs the lock, so stopping while holding it could deadlock.
    stopTimer();

    const auto name = renderer != nullptr && renderer->getName().isNotEmpty() ? renderer->getName() : juce::String ("Unknown");
    MeasurementValues* record = nullptr;
    {
        const juce::ScopedLock sl (figuresLock);
        rendererNames.add (name);
        record = measurements.add (new MeasurementValues());
        numRenderers = measurements.size();
        const auto count = (size_t) measurements.size();
        tickSnapshot.resize (count, 0);
        frameSnapshot.resize (count, 0);
        framesPerSecond.resize (count, 0.0);
        msPerFrame.resize (count, 0.0);
    }

    rendererAddedOrRemoved();
    startTimer (tickPeriodMs);
    return record;
}

void OpenGLPerformanceMonitor::removeRenderer (MeasurementValues* record)
{
    stopTimer();
    {
        const juce::ScopedLock sl (figuresLock);
        const int index = measurements.indexOf (record);
        // A record that is not in the list gives -1 and nothing is removed.
        if (index >= 0)
        {
            rendererNames.remove (index);
            // The array owns the record and deletes it here, so the renderer must have finished
            // writing to it.
            measurements.remove (index);
            for (auto* values : { &framesPerSecond, &msPerFrame })
                values->erase (values->begin() + index);
            tickSnapshot.erase (tickSnapshot.begin() + index);
            frameSnapshot.erase (frameSnapshot.begin() + index);
        }
        numRenderers = measurements.size();
    }
    rendererAddedOrRemoved();
    startTimer (tickPeriodMs);
}

void OpenGLPerformanceMonitor::rendererAddedOrRemoved()
{
    AsyncInvoker::callAsync (static_cast<juce::Component*> (this), [this]
    {
        if (valueTable != nullptr)
            valueTable->getTable().updateContent();
    });

    // Counts from the interrupted period are dropped, because the restarted timer runs a full 500
    // ms and they would inflate its result: at 60 frames per second, 400 ms before the stop plus
    // 500 ms after it make 54 frames, read as 108 per second.
    const juce::ScopedLock sl (figuresLock);
    for (auto* record : measurements)
    {
        record->ticks = 0;
        record->frames = 0;
    }
}

void OpenGLPerformanceMonitor::hiResTimerCallback()
{
    {
        const juce::ScopedLock sl (figuresLock);
        const auto ticksPerSecond = (double) juce::Time::getHighResolutionTicksPerSecond();

        for (int i = 0; i < measurements.size(); ++i)
        {
            // A frame added between the read and the exchange is lost; the figures are a guide.
            tickSnapshot[(size_t) i] = measurements.getUnchecked (i)->ticks.exchange (0);
            frameSnapshot[(size_t) i] = measurements.getUnchecked (i)->frames.exchange (0);
        }

        for (size_t i = 0; i < tickSnapshot.size(); ++i)
        {
            const auto frames = frameSnapshot[i];
            // With a 500 ms period the factor is 2, so 30 frames give 60 per second. If they took
            // 0.24 s of ticks in total, the next line gives 0.24 / 30 * 1000 = 8 ms; without
            // frames it stores -1 instead of dividing by zero.
            framesPerSecond[i] = frames * (1000.0 / tickPeriodMs);
            msPerFrame[i] = frames != 0 ? (double) tickSnapshot[i] / ticksPerSecond / frames * 1000.0 : -1.0;
        }
    }

    AsyncInvoker::callAsync (static_cast<juce::Component*> (this), [this]
    {
        if (valueTable != nullptr)
            valueTable->repaint();
    });
}

int OpenGLPerformanceMonitor::getNumRenderers() const
{
    return numRenderers.load();
}

double OpenGLPerformanceMonitor::getFramesPerSecond (int row) const
{
    const juce::ScopedLock sl (figuresLock);
    return juce::isPositiveAndBelow (row, (int) framesPerSecond.size()) ? framesPerSecond[(size_t) row] : 0.0;
}

double OpenGLPerformanceMonitor::getMsPerFrame (int row) const
{
    const juce::ScopedLock sl (figuresLock);
    return juce::isPositiveAndBelow (row, (int) msPerFrame.size()) ? msPerFrame[(size_t) row] : -1.0;
}

juce::String OpenGLPerformanceMonitor::getCellText (int row, int column) const
{
    const juce::ScopedLock sl (figuresLock);
    // The table can still ask for a row that was just removed, as its update is only posted.
    // Checking the names covers the rates too, since both change under this lock.
    if (! juce::isPositiveAndBelow (row, rendererNames.size()))
        return {};

    switch (column)
    {
        case 1: return rendererNames[row];
        case 2: return toFixedText ((double) framesPerSecond[(size_t) row], 2);
        case 3: return toFixedText ((double) msPerFrame[(size_t) row], 2);
        default: return {};
    }
}
} // namespace zuvo
