#pragma once

#include <movra_view/movra_view.h>
#include <zuvo_housestyle/zuvo_housestyle.h>
#include <zuvo_lookandfeel/zuvo_lookandfeel.h>

/** A development aid: lays a design picture over the whole editor, with a switch and an opacity
    slider in the top left corner, to compare the running layout with the drawing. Clicks pass
    through to the editor except on those controls. The product does not create it; an editor
    that does gives it the full editor area and puts it on top. Message thread only. */
class DraftOverlay : public zuvo::ViewComponentOfType<juce::Component>
{
public:
    explicit DraftOverlay (movra::ViewLinkBase& parent);
    ~DraftOverlay() override;

    /** What the file dialog's choice does: a folder, an empty path or a missing file changes
        nothing. */
    void loadOverlayImage (const juce::File& file);

    zuvo::DraftOverlay& getOverlay() noexcept { return *overlay; }

    void resized() override;

private:
    std::unique_ptr<zuvo::DraftOverlay> overlay;

    JUCE_DECLARE_NON_COPYABLE (DraftOverlay)
};
