#pragma once

namespace zuvo
{
/** A busy indicator: an arc that turns while the timer runs and stays where it stopped. The
    rotation is counted in timer ticks, so a slow message thread slows it instead of making it jump. */
class ProgressSpinner : public juce::Component,
                        private juce::Timer
{
public:
    static constexpr int tickIntervalMs = 20;

    explicit ProgressSpinner (juce::Colour colour, std::uint64_t rotationPeriodMs = 500);
    ~ProgressSpinner() override;

    void start();
    void stop (bool hide);
    void setArcLength (float radians) noexcept { arcLength = radians; }

    bool isSpinning() const noexcept { return isTimerRunning(); }
    float getAngle() const noexcept { return angle; }
    std::uint64_t getTickCount() const noexcept { return tickCount; }

    void paint (juce::Graphics&) override;
    /** One rotation step; public so that tests can step the spinner without waiting. */
    void timerCallback() override;

private:
    std::uint64_t tickCount = 0;
    std::uint64_t rotationPeriodMs;
    bool wasRunning = false;
    float angle = 0.0f;
    float angleOffset = 0.0f;
    juce::Colour colour;
    float arcLength = juce::MathConstants<float>::halfPi;
    float thicknessProportion = 0.05f;
    juce::PathStrokeType::JointStyle jointStyle = juce::PathStrokeType::curved;
    juce::PathStrokeType::EndCapStyle endCapStyle = juce::PathStrokeType::rounded;
};

/** A square toggle button: a round record symbol while off, two bars while on, with a second bar
    layer fading in and out so that the on state blinks. */
class RecordButton : public juce::Button,
                     public juce::Button::Listener,
                     private juce::Timer
{
public:
    /** One layer of the button: a rounded frame and a symbol, drawn over its highlight child. */
    class StateIcon : public juce::Component,
                      public juce::SettableTooltipClient
    {
    public:
        enum Kind
        {
            none = 0,
            dot = 1,
            bars = 2
        };

        /** A white flash layer under the icon's drawing. */
        class HighlightingComponent : public juce::Component
        {
        public:
            void paint (juce::Graphics&) override;
        };

        StateIcon();

        void paintOverChildren (juce::Graphics&) override;
        void resized() override;

        int kind = none;
        float symbolProportion = 0.4f;
        float maxCornerSize = 5.0f;
        juce::Colour symbolColour;
        juce::Colour outlineColour;
        juce::Colour backgroundColour;
        juce::Colour disabledSymbolColour;
        std::unique_ptr<HighlightingComponent> highlight;
    };

    explicit RecordButton (const juce::String& name);
    ~RecordButton() override;

    void setColours (juce::Colour outline, juce::Colour idleSymbol, juce::Colour idleSymbolHover, juce::Colour idleBackground,
                     juce::Colour activeSymbol, juce::Colour blinkSymbol, juce::Colour barsSymbolHover,
                     juce::Colour activeBackground, juce::Colour blinkBackground, juce::Colour disabledSymbol);
    /** Taken only when both fades are shorter than the interval. */
    void setAnimationTimes (int fadeInMs, int fadeOutMs, int blinkIntervalMs);
    void setIconCornerSize (float size);
    void setIconSymbolProportion (float proportion);
    void flashHighlight (int durationMs);
    void setTooltip (const juce::String& text) override;
    void setCursor (const juce::MouseCursor& cursor);

    StateIcon& getIdleIcon() noexcept { return *idleIcon; }
    StateIcon& getActiveIcon() noexcept { return *activeIcon; }
    StateIcon& getBlinkIcon() noexcept { return *blinkIcon; }
    bool isBlinking() const noexcept { return isTimerRunning(); }
    bool getBlinkPhase() const noexcept { return blinkPhase; }
    int getBlinkInterval() const noexcept { return blinkIntervalMs; }
    int getFadeInTime() const noexcept { return fadeInMs; }
    int getFadeOutTime() const noexcept { return fadeOutMs; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;
    void paintButton (juce::Graphics&, bool, bool) override {}
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override;
    /** One blink step; public so that tests can step the blink without waiting. */
    void timerCallback() override;

private:
    std::unique_ptr<StateIcon> idleIcon;
    std::unique_ptr<StateIcon> activeIcon;
    std::unique_ptr<StateIcon> blinkIcon;
    juce::Colour outlineColour;
    juce::Colour idleSymbolColour;
    juce::Colour idleSymbolHoverColour;
    juce::Colour idleBackgroundColour;
    juce::Colour barsSymbolHoverColour;
    juce::Colour activeSymbolColour;
    juce::Colour blinkSymbolColour;
    juce::Colour activeBackgroundColour;
    juce::Colour blinkBackgroundColour;
    juce::ComponentAnimator& animator;
    bool blinkPhase = false;
    int fadeInMs = 400;
    int fadeOutMs = 400;
    int blinkIntervalMs = 700;
};

/** A flat bar whose filled width follows a progress of 0 .. 1 along an exponential curve. The
    progress is set on the message thread and may be read from any thread. */
class LearningProgressBar : public juce::Component
{
public:
    explicit LearningProgressBar (juce::Colour barColour);

    virtual void setProgress (float progress);
    float getProgress() const noexcept { return progress.load(); }
    void setBarColour (juce::Colour colour) noexcept { barColour = colour; }

    /** The filled width for a progress at this width: (10^p - 1) / 9 of it. */
    static int filledWidth (float progress, int width);

    void paint (juce::Graphics&) override;

private:
    std::atomic<float> progress { 0.0f };
    juce::Colour barColour;
};
} // namespace zuvo
