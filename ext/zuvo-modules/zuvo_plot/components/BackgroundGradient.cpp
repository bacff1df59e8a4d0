namespace zuvo
{
BackgroundGradient::BackgroundGradient (const juce::ColourGradient& colourGradient)
    : OpenGL2DComponent (juce::gl::GL_TRIANGLES), gradient (colourGradient, true, 32)
{
    setBufferUsage (juce::gl::GL_STATIC_DRAW);
    allocateVertices (1);
    const auto quad = gl::fullScreenQuad();
    vertices.assign (quad.begin(), quad.end());
    setAlphaBlending (false);
    gradient.applyTo (*this);
}

BackgroundGradient::~BackgroundGradient()
{
    // The gradient's uniform setters are members of this class.
    leaveRenderers();
}

void BackgroundGradient::resized()
{
    softwareGradient = gradient.toColourGradient (*this);
    repaint();
}

void BackgroundGradient::paintUsingDirect2D (juce::Graphics& g)
{
    g.setGradientFill (softwareGradient);
    g.fillRect (g.getClipBounds());
}
} // namespace zuvo
