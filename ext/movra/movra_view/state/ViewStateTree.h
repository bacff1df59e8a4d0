#pragma once

namespace movra
{
/** One node of an editor's saved view state: the attributes of one view link (each value a
    juce::var in JUCE's binary stream form, under its identifier) and one child node per child view
    link, under the child's name. It has the shape of the plug-in state's tree message, into which
    it is copied when the state is written. */
struct ViewStateTree
{
    std::map<std::string, std::string> attributes;
    std::map<std::string, ViewStateTree> childTrees;

    /** Each named value replaces the attribute of its identifier; other attributes stay. */
    void writeAttributes (const juce::NamedValueSet& values);

    /** One named value per attribute; an attribute whose bytes do not read back as a value reads
        as a void var. */
    juce::NamedValueSet readAttributes() const;

    /** The child node of that name, created empty when there is none. */
    ViewStateTree& getChild (const juce::String& name);

    /** The child node of that name, or null. */
    const ViewStateTree* findChild (const juce::String& name) const;

    bool operator== (const ViewStateTree& other) const;
    bool operator!= (const ViewStateTree& other) const { return ! operator== (other); }
};
} // namespace movra
