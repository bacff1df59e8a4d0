#pragma once

#include <zuvo_lookandfeel/zuvo_lookandfeel.h>

/** The meter product line's look: the in-house look-and-feel with the line's colour scheme and a
    stronger pressed-text contrast on buttons. Message thread only. */
class LookAndFeel_ArvoMeters : public zuvo::LookAndFeel
{
public:
    enum ColourIds
    {
        pinkColourId = 0x3000012,
        accentColourId = 0x3000011,
        warningColourId = 0x3000013,
        darkGreyColourId = 0x3000016,
        separatorColourId = 0x3000017,
        scaleTextColourId = 0x3000118,
        lightGreyColourId = 0x3000018,
        errorColourId = 0x3000014,
        orangeColourId = 0x3000019,
        blueColourId = 0x3001024,
        panelColourId = 0x3000022,
        dialogBackgroundColourId = 0x3000023,
        menuBackgroundColourId = 0x3000021,
        menuItemColourId = 0x3000020,
        backgroundTopColourId = 0x3000024,
        backgroundBottomColourId = 0x3000025,
        midGreyColourId = 0x3001023,
        shadeColourId = 0x3000026,
        glassColourId = 0x3000027,
        greyColourId = 0x3000028,
        qualityLabelColourId = 0x3000029
    };

    LookAndFeel_ArvoMeters();
    ~LookAndFeel_ArvoMeters() override;

    /** A pressed enabled button's text: toward white when on, toward black when off. */
    juce::Colour getButtonTextColour (juce::Button& button, bool highlighted, bool down) override;
    float getButtonTextDownFactor() override { return getButtonTextHighlightAmount(); }
    virtual float getButtonTextHighlightAmount() { return 0.6f; }
};

/** The look-and-feel the editor creates. */
class LookAndFeel_ArvoQuintel : public LookAndFeel_ArvoMeters
{
public:
    LookAndFeel_ArvoQuintel() = default;
    ~LookAndFeel_ArvoQuintel() override;
};
