/*
 * Turns registered member variables into a juce::var array and back. addMember groups them by
 * type, and forEachMember walks the groups in one fixed order that toVar, checkTypes and
 * restoreFromVar share, so an element's index is its only link to its member. Slot 0 holds a tag
 * with the class version and the layout revision. restoreFromVar has parseVar check the size, the
 * tag and the types before it writes a member; data of another version goes to
 * handleVersionMismatch instead. The form of the tag decides between the current order and a
 * legacy one.
 */
#include "Serializable.h"

#include "../types/TypeHelpers.h"

namespace zuvo
{
namespace
{
// Merges several lambdas into one visitor. The using declaration puts their call operators into a
// single overload set, so the compiler picks the lambda by the member's type, and a kind without a
// matching lambda fails to compile.
template <typename... Fns>
struct Overloaded : Fns...
{
    using Fns::operator()...;
};

// Lets the template arguments be deduced from the lambdas in the braces; C++17 does not deduce
// them for an aggregate without this guide.
template <typename... Fns>
Overloaded (Fns...) -> Overloaded<Fns...>;

// The pointer arguments serve only to select an overload and are not read; the names go into the
// error texts of checkTypes.
juce::String typeNameOf (int*)                                     { return TypeHelpers::getTypeName<int>(); }
juce::String typeNameOf (double*)                                  { return TypeHelpers::getTypeName<double>(); }
juce::String typeNameOf (float*)                                   { return TypeHelpers::getTypeName<float>(); }
juce::String typeNameOf (bool*)                                    { return TypeHelpers::getTypeName<bool>(); }
juce::String typeNameOf (juce::String*)                            { return TypeHelpers::getTypeName<juce::String>(); }
juce::String typeNameOf (const SerializableContainerRef<float>&)   { return TypeHelpers::getTypeName<SerializableContainerRef<float>>(); }
juce::String typeNameOf (const SerializableContainerRef<int>&)     { return TypeHelpers::getTypeName<SerializableContainerRef<int>>(); }
juce::String typeNameOf (const SerializableContainerRef<bool>&)    { return TypeHelpers::getTypeName<SerializableContainerRef<bool>>(); }
juce::String typeNameOf (const Serializable::SerializableLike&)    { return TypeHelpers::getTypeName<Serializable::SerializableLike>(); }
juce::String typeNameOf (void**)                                   { return TypeHelpers::getTypeName<void*>(); }

// A bare int in slot 0 marks the legacy layout; the current layout has an array there.
bool isVersionTagValue (const juce::var& v) { return v.isInt(); }
} // namespace

Serializable::Serializable()
{
    clearMembers();
}

Serializable::~Serializable() = default;

// Keeps memberArray one element longer than the number of members, with an empty placeholder until
// toVar fills in the values.
void Serializable::appendSlot()
{
    memberArray.append (juce::var());
}

// The basic types are held by address, so a registered variable must neither move nor die while it
// is registered. Order counts only within a type: registering a float and then an int still puts
// the int at index 1 and the float at 2. Swapping two ints changes the layout without any check
// noticing, as their types agree.
void Serializable::addMember (int& member)                             { ints.push_back (&member); appendSlot(); }
void Serializable::addMember (double& member)                          { doubles.push_back (&member); appendSlot(); }
void Serializable::addMember (float& member)                           { floats.push_back (&member); appendSlot(); }
void Serializable::addMember (bool& member)                            { bools.push_back (&member); appendSlot(); }
void Serializable::addMember (juce::String& member)                    { strings.push_back (&member); appendSlot(); }
void Serializable::addMember (SerializableContainerRef<float> ref)      { floatContainers.push_back (std::move (ref)); appendSlot(); }
void Serializable::addMember (SerializableContainerRef<int> ref)        { intContainers.push_back (std::move (ref)); appendSlot(); }
void Serializable::addMember (SerializableContainerRef<bool> ref)       { boolContainers.push_back (std::move (ref)); appendSlot(); }
void Serializable::addMember (SerializableLike member)                 { serializableLikes.push_back (std::move (member)); appendSlot(); }
void Serializable::addMember (void*& member)                           { pointers.push_back (&member); appendSlot(); }

// Forgets the registrations but leaves the variables themselves untouched. The array shrinks to
// the version tag alone, the state the constructor starts from.
void Serializable::clearMembers()
{
    ints.clear();
    doubles.clear();
    floats.clear();
    bools.clear();
    strings.clear();
    floatContainers.clear();
    intContainers.clear();
    boolContainers.clear();
    serializableLikes.clear();
    pointers.clear();

    juce::Array<juce::var> elements;
    elements.add (makeVersionTag (version));
    memberArray = std::move (elements);
}

// parseVar relies on this count, so a new kind of member has to be added here as well as in
// clearMembers and forEachMember.
int Serializable::getNumMembers() const noexcept
{
    return (int) (ints.size() + doubles.size() + floats.size() + bools.size() + strings.size()
                  + floatContainers.size() + intContainers.size() + boolContainers.size()
                  + serializableLikes.size() + pointers.size());
}

// Pairs the class version with the layout revision: version 3 gives the array [3, formatRevision].
// parseVar takes the two apart again.
juce::var Serializable::makeVersionTag (int versionToTag)
{
    return juce::Array<juce::var> { versionToTag, formatRevision };
}

// The single definition of the element order; changing it makes stored data land in the wrong
// members. Take an int a, a fixed-size float container F and a resizable one R, registered in that
// order: the current layout is a, F, R at 1, 2, 3, the legacy one a, R, F.
template <typename Visitor>
void Serializable::forEachMember (bool legacyLayout, Visitor&& visit) const
{
    for (auto* m : ints)     visit (m);
    for (auto* m : doubles)  visit (m);
    for (auto* m : floats)   visit (m);
    for (auto* m : bools)    visit (m);
    for (auto* m : strings)  visit (m);

    // The legacy layout moved fixed-size containers behind everything else.
    const auto visitContainers = [&] (const auto& list, bool wantResizable)
    {
        for (const auto& ref : list)
            if (ref.isResizable() == wantResizable)
                visit (ref);
    };

    const auto visitAllContainers = [&] (const auto& list)
    {
        for (const auto& ref : list)
            visit (ref);
    };

    if (legacyLayout)
    {
        visitContainers (floatContainers, true);
        visitContainers (intContainers, true);
        visitContainers (boolContainers, true);
    }
    else
    {
        visitAllContainers (floatContainers);
        visitAllContainers (intContainers);
        visitAllContainers (boolContainers);
    }

    for (const auto& m : serializableLikes)  visit (m);
    for (auto* m : pointers)                  visit (m);

    if (legacyLayout)
    {
        visitContainers (floatContainers, false);
        visitContainers (intContainers, false);
        visitContainers (boolContainers, false);
    }
}

const juce::var& Serializable::toVar()
{
    juce::Array<juce::var> elements;
    elements.ensureStorageAllocated (getNumMembers() + 1);
    // The tag is carried over from the old array, where clearMembers put it.
    elements.add (memberArray[0]);

    // Writing uses the current order, never the legacy one. Floats are widened to double, which
    // var can hold and checkTypes expects; the widening is exact, so restoring gives the same
    // float. Pointers still take an empty slot, to keep the later indices and the element count
    // right.
    forEachMember (false, Overloaded {
        [&] (int* m)                                    { elements.add (*m); },
        [&] (double* m)                                 { elements.add (*m); },
        [&] (float* m)                                  { elements.add ((double) *m); },
        [&] (bool* m)                                   { elements.add (*m); },
        [&] (juce::String* m)                           { elements.add (*m); },
        [&] (const SerializableContainerRef<float>& r)  { elements.add (r.toVar()); },
        [&] (const SerializableContainerRef<int>& r)    { elements.add (r.toVar()); },
        [&] (const SerializableContainerRef<bool>& r)   { elements.add (r.toVar()); },
        [&] (const SerializableLike& s)                 { elements.add (s.write()); },
        [&] (void**)                                    { elements.add (juce::var()); }, // an address means nothing elsewhere
    });

    // A fresh array each time: a var handed out before shares its array object with whoever kept
    // it, and writing into that would change their copy behind their back.
    memberArray = std::move (elements);
    // The reference is to the member itself and shows the new array after the next toVar; a caller
    // who needs a snapshot must copy the var.
    return memberArray;
}

// The array must already have one element more than there are members, which parseVar checks
// first. It goes on after a mismatch, so the text lists all the wrong elements; an empty text
// means success.
juce::String Serializable::checkTypes (const juce::Array<juce::var>& elements, bool legacyLayout) const
{
    juce::String errors;
    int index = 0;

    const auto check = [&] (bool accepted, const juce::String& typeName)
    {
        if (! accepted)
            errors << "Type at index " << index << " is invalid. Expected " << typeName << ".\n";
    };

    forEachMember (legacyLayout, [&] (const auto& member)
    {
        // Incremented before the read because slot 0 is the tag, so the first member is at 1.
        ++index;
        const auto& element = elements.getReference (index);
        using Member = std::decay_t<decltype (member)>;

        // Kinds must match exactly: the int 3 is refused for a double member, although var could
        // convert it. A nested object must merely be present. A raw pointer is refused outright,
        // so an object with one registered cannot be restored from data of its own version.
        if constexpr (std::is_same_v<Member, int*>)
            check (element.isInt(), typeNameOf (member));
        else if constexpr (std::is_same_v<Member, double*> || std::is_same_v<Member, float*>)
            check (element.isDouble(), typeNameOf (member));
        else if constexpr (std::is_same_v<Member, bool*>)
            check (element.isBool(), typeNameOf (member));
        else if constexpr (std::is_same_v<Member, juce::String*>)
            check (element.isString(), typeNameOf (member));
        else if constexpr (std::is_same_v<Member, SerializableLike>)
            check (! element.isVoid(), typeNameOf (member));
        else if constexpr (std::is_same_v<Member, void**>)
            check (false, typeNameOf (member));
        else
            check (member.accepts (element), typeNameOf (member));
    });

    return errors.replace ("zuvo::", "");
}

// Changes no member, so restoreFromVar can reject bad input before anything is overwritten.
Serializable::ParseResult Serializable::parseVar (const juce::var& v) const
{
    const auto fail = [] (const char* text)
    {
        ParseResult result;
        result.error = text;
        return result;
    };

    const auto* elements = v.getArray();

    if (elements == nullptr)
        return fail ("Root variant is not an array");

    // This applies whatever version the data has, so handleVersionMismatch only sees arrays of the
    // length this object expects.
    if (elements->size() != getNumMembers() + 1)
        return fail ("Array does not hold right number of elements");

    const auto& tag = elements->getReference (0);
    ParseResult result;

    // The tag 2 means version 2 in the legacy order; the tag [2, formatRevision] means version 2
    // in the current order.
    if (isVersionTagValue (tag))
    {
        result.version = (int) tag;
        result.legacyLayout = true;
    }
    else if (const auto* tagElements = tag.getArray())
    {
        if (tagElements->size() != 2 || ! tagElements->getReference (0).isInt() || ! tagElements->getReference (1).isInt())
            return fail ("Invalid metadata format");

        // Another revision may order the elements differently, so it is refused even when the
        // class version agrees.
        if ((int) tagElements->getReference (1) != formatRevision)
            return fail ("The data was serialized with an incompatible version of this class");

        result.version = (int) tagElements->getReference (0);
        result.legacyLayout = false;
    }
    else
    {
        return fail ("Metadata or version tag missing.");
    }

    // Elements of another version need not match the present members, so they pass unchecked and
    // without an error.
    if (result.version == version)
        result.error = checkTypes (*elements, result.legacyLayout);

    return result;
}

void Serializable::restoreFromVar (const juce::var& v)
{
    const auto parsed = parseVar (v);

    if (parsed.error.isNotEmpty())
        throw InvalidInputFormatException (parsed.error);

    if (parsed.version != version)
    {
        // Gets the whole array, tag included, with its element types unchecked. The members are
        // not filled in below and afterRestore is not called from here.
        handleVersionMismatch (v, parsed.version);
        return;
    }

    const auto& elements = *v.getArray();
    int index = 0;

    // Must use the layout found by parseVar, because the types were checked in that order. A
    // nested object does its own reading here, after the members before it have already been
    // overwritten.
    forEachMember (parsed.legacyLayout, Overloaded {
        [&] (int* m)                                    { *m = (int) elements.getReference (++index); },
        [&] (double* m)                                 { *m = (double) elements.getReference (++index); },
        [&] (float* m)                                  { *m = (float) (double) elements.getReference (++index); },
        [&] (bool* m)                                   { *m = (bool) elements.getReference (++index); },
        [&] (juce::String* m)                           { *m = elements.getReference (++index).toString(); },
        [&] (const SerializableContainerRef<float>& r)  { r.fromVar (elements.getReference (++index)); },
        [&] (const SerializableContainerRef<int>& r)    { r.fromVar (elements.getReference (++index)); },
        [&] (const SerializableContainerRef<bool>& r)   { r.fromVar (elements.getReference (++index)); },
        [&] (const SerializableLike& s)                 { s.read (elements.getReference (++index)); },
        [&] (void**)                                    { ++index; }, // refused by the type check
    });

    // Comes last, so that it finds every member restored.
    afterRestore();
}
} // namespace zuvo
