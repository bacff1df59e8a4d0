// Draws the guided tour's slides: a darkened picture of the editor's layout in the product's
// colours with one area lit and a short explanation. Run with the output folder as argument.

#include <editor/LookAndFeel_ArvoQuintel.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr int slideSize = 700;

struct Slide
{
    const char* fileName;
    const char* title;
    const char* text;
    juce::Rectangle<float> lit; // the area the slide explains; empty for none
};

const Slide slides[] = {
    { "00_first-slide.png", "Welcome to arvoQuintel", "A quick tour through the plug-in. Use the arrows to step through it.", {} },
    { "01_intro.png", "How it works", "arvoQuintel measures the long-term spectrum of your mix and compares it with a target.", { 20, 120, 660, 380 } },
    { "02_targets.png", "Targets", "Choose a genre target in the top bar, or build one from your own reference tracks.", { 220, 20, 260, 70 } },
    { "03_target-zones.png", "Target zones", "The green zone shows where a balanced mix of the chosen genre sits. Drag it to move its level.", { 20, 160, 600, 260 } },
    { "04_Spectral-Display.png", "Spectral display", "The filled curve shows the current spectrum, the outline the long-term average.", { 20, 120, 600, 380 } },
    { "05_Stereo-Info-Section.png", "Stereo information", "Width and correlation of the lows, mids and highs are shown below the spectrum.", { 20, 520, 660, 150 } },
    { "06_Quintel-Check.png", "Quintel check", "The quality check tells you which frequency region is too loud or too quiet against the target.", { 20, 440, 600, 70 } },
    { "07_reference-tracks.png", "Reference tracks", "Drop up to eight audio files on the editor to build a target from your references.", { 480, 20, 200, 70 } },
    { "08_mono-check.png", "Mono check", "The mono check shows what gets lost when the mix is summed to mono.", { 20, 120, 600, 380 } },
    { "09_outro.png", "You are ready", "Open the tour again at any time from the settings page.", {} },
};

/** The editor's layout, drawn flat: top bar, spectrum with a target zone and curves, meter, stereo strip. */
void drawEditorPicture (juce::Graphics& g, juce::LookAndFeel& lookAndFeel)
{
    const auto colour = [&lookAndFeel] (int id) { return lookAndFeel.findColour (id); };
    g.setGradientFill (juce::ColourGradient (colour (0x3000024), 0, 0, colour (0x3000025), 0, (float) slideSize, false));
    g.fillAll();

    g.setColour (colour (0x3000022));
    g.fillRect (0, 0, slideSize, 100);

    const juce::Rectangle<float> plot (20, 120, 600, 380);
    g.setColour (colour (0x3000016));
    for (int i = 1; i < 6; ++i)
        g.drawHorizontalLine ((int) (plot.getY() + plot.getHeight() * (float) i / 6.0f), plot.getX(), plot.getRight());
    for (int i = 1; i < 10; ++i)
        g.drawVerticalLine ((int) (plot.getX() + plot.getWidth() * (float) i / 10.0f), plot.getY(), plot.getBottom());

    juce::Path zone, curve, average;
    for (int i = 0; i <= 120; ++i)
    {
        const auto t = (float) i / 120.0f;
        const auto x = plot.getX() + t * plot.getWidth();
        const auto tilt = plot.getY() + plot.getHeight() * (0.3f + 0.45f * t);
        const auto wobble = 18.0f * std::sin (t * 19.0f) * (1.0f - 0.5f * t);
        if (i == 0)
        {
            zone.startNewSubPath (x, tilt - 30);
            curve.startNewSubPath (x, plot.getBottom());
            average.startNewSubPath (x, tilt + wobble * 0.4f);
        }
        zone.lineTo (x, tilt - 30);
        curve.lineTo (x, tilt + wobble);
        average.lineTo (x, tilt + wobble * 0.4f);
    }
    for (int i = 120; i >= 0; --i)
    {
        const auto t = (float) i / 120.0f;
        zone.lineTo (plot.getX() + t * plot.getWidth(), plot.getY() + plot.getHeight() * (0.3f + 0.45f * t) + 30);
    }
    zone.closeSubPath();
    curve.lineTo (plot.getRight(), plot.getBottom());
    curve.closeSubPath();

    g.setColour (colour (0x3000011).withAlpha (0.25f));
    g.fillPath (zone);
    g.setColour (colour (0x3000018).withAlpha (0.35f));
    g.fillPath (curve);
    g.setColour (colour (0x3000018));
    g.strokePath (average, juce::PathStrokeType (1.5f));

    g.setColour (colour (0x3000017));
    for (int ch = 0; ch < 2; ++ch)
    {
        const juce::Rectangle<float> meter (640.0f + (float) ch * 22.0f, 120, 18, 380);
        g.drawRect (meter);
        g.setColour (colour (0x3000011));
        g.fillRect (meter.withTrimmedTop (120.0f + (float) ch * 25.0f).reduced (2));
        g.setColour (colour (0x3000017));
    }

    g.setColour (colour (0x3000029));
    g.fillRect (20, 450, 600, 50);
    g.setColour (colour (0x3000022));
    g.fillRect (0, 520, slideSize, 180);
    g.setColour (colour (0x3000118));
    for (int i = 0; i < 6; ++i)
        g.fillRect (40 + i * 108, 600, 90, 2);
}

juce::Image renderSlide (const Slide& slide, LookAndFeel_ArvoQuintel& lookAndFeel)
{
    juce::Image image (juce::Image::ARGB, slideSize, slideSize, true);
    juce::Graphics g (image);
    drawEditorPicture (g, lookAndFeel);

    // Darken everything, then show the explained area at full brightness again.
    juce::Image picture = image.createCopy();
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillAll();
    if (! slide.lit.isEmpty())
    {
        g.saveState();
        g.reduceClipRegion (slide.lit.toNearestInt());
        g.drawImageAt (picture, 0, 0);
        g.restoreState();
        g.setColour (lookAndFeel.findColour (0x3000011));
        g.drawRoundedRectangle (slide.lit.expanded (3), 4.0f, 2.0f);
    }

    const juce::Font titleFont (juce::Font (lookAndFeel.getTypeface()).withHeight (34.0f));
    const juce::Font textFont (juce::Font (lookAndFeel.getTypeface()).withHeight (20.0f));
    const auto textArea = slide.lit.isEmpty() || slide.lit.getCentreY() > 350.0f ? juce::Rectangle<int> (60, 150, 580, 200)
                                                                              : juce::Rectangle<int> (60, 500, 580, 180);
    g.setColour (lookAndFeel.findColour (0x3000023));
    g.fillRoundedRectangle (textArea.toFloat().expanded (16), 8.0f);
    g.setColour (lookAndFeel.findColour (0x3000011));
    g.setFont (titleFont);
    g.drawText (slide.title, textArea.withHeight (50), juce::Justification::centredLeft);
    g.setColour (juce::Colours::white);
    g.setFont (textFont);
    g.drawFittedText (slide.text, textArea.withTrimmedTop (60), juce::Justification::topLeft, 5, 1.0f);
    return image;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: arvo_tutorial_slides <output folder>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    LookAndFeel_ArvoQuintel lookAndFeel;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
        return 1;

    for (const auto& slide : slides)
    {
        const auto file = folder.getChildFile (slide.fileName);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        if (! out.openedOk() || ! png.writeImageToStream (renderSlide (slide, lookAndFeel), out))
        {
            std::cerr << "could not write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFullPathName() << "\n";
    }
    return 0;
}
