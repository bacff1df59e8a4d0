/*
 * Stores a view's named values as byte strings and reads them back, and reaches child nodes by
 * name. Both directions use JUCE's binary var stream, so they must change together. getChild
 * inserts a missing node, while findChild leaves the tree as it is.
 */
namespace movra
{
void ViewStateTree::writeAttributes (const juce::NamedValueSet& values)
{
    for (const auto& value : values)
    {
        juce::MemoryOutputStream bytes;
        value.value.writeToStream (bytes);
        // The explicit size keeps zero bytes inside the binary form; a C string would end at the
        // first one.
        attributes[value.name.toString().toStdString()] = std::string (static_cast<const char*> (bytes.getData()), bytes.getDataSize());
    }
}

juce::NamedValueSet ViewStateTree::readAttributes() const
{
    juce::NamedValueSet values;

    for (const auto& [key, bytes] : attributes)
    {
        if (key.empty())
            continue; // no identifier can carry it

        juce::MemoryInputStream stream (bytes.data(), bytes.size(), false);
        values.set (juce::Identifier (juce::String::fromUTF8 (key.data(), (int) key.size())),
                    juce::var::readFromStream (stream));
    }

    return values;
}

ViewStateTree& ViewStateTree::getChild (const juce::String& name)
{
    return childTrees[name.toStdString()];
}

const ViewStateTree* ViewStateTree::findChild (const juce::String& name) const
{
    const auto found = childTrees.find (name.toStdString());
    return found != childTrees.end() ? &found->second : nullptr;
}

bool ViewStateTree::operator== (const ViewStateTree& other) const
{
    return attributes == other.attributes && childTrees == other.childTrees;
}
} // namespace movra
