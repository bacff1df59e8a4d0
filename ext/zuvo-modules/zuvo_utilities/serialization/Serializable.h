#pragma once

#include <array>
#include <functional>
#include <stdexcept>
#include <vector>

#include <juce_core/juce_core.h>

namespace zuvo
{
namespace detail
{
/** How one container element kind is written to and accepted from a var. */
template <typename T>
struct SerializableElement;

template <>
struct SerializableElement<float>
{
    static juce::var write (float value) { return (double) value; }
    static bool accepts (const juce::var& v) { return v.isDouble(); }
    static float read (const juce::var& v) { return (float) (double) v; }
};

template <>
struct SerializableElement<int>
{
    static juce::var write (int value) { return value; }
    static bool accepts (const juce::var& v) { return v.isInt(); }
    static int read (const juce::var& v) { return (int) v; }
};

template <>
struct SerializableElement<bool>
{
    static juce::var write (bool value) { return value; }
    static bool accepts (const juce::var& v) { return v.isBool(); }
    static bool read (const juce::var& v) { return (bool) v; }
};
} // namespace detail

/** A view of a contiguous container through three callbacks. Without resize the container is
    fixed-size: reading never writes more than size() elements into it. */
template <typename T>
class SerializableContainerRef
{
public:
    std::function<T*()> data;
    std::function<int()> size;
    std::function<void (int)> resize;

    bool isResizable() const noexcept { return static_cast<bool> (resize); }

    /** An array var of size() elements. */
    juce::var toVar() const
    {
        const auto count = size();
        const auto* first = data();
        juce::Array<juce::var> elements;
        elements.ensureStorageAllocated (count);

        for (int i = 0; i < count; ++i)
            elements.add (detail::SerializableElement<T>::write (first[i]));

        return elements;
    }

    /** Whether the var is an array of the right element kind (an empty array passes). A
        fixed-size container refuses an array longer than its size. */
    bool accepts (const juce::var& v) const
    {
        const auto* array = v.getArray();

        if (array == nullptr)
            return false;

        if (! isResizable() && array->size() > size())
            return false;

        for (const auto& element : *array)
            if (! detail::SerializableElement<T>::accepts (element))
                return false;

        return true;
    }

    /** Reads the array's elements into the container: a resizable one takes the array's length
        first; a fixed-size one keeps its values beyond a shorter array. */
    void fromVar (const juce::var& v) const
    {
        const auto* array = v.getArray();
        const int n = array != nullptr ? array->size() : 0;

        if (isResizable())
            resize (n);

        const auto count = juce::jmin (n, size());
        auto* first = data();

        for (int i = 0; i < count; ++i)
            first[i] = detail::SerializableElement<T>::read (array->getReference (i));
    }

    /** A fixed-size ref over a container with data() and size(), such as std::array. */
    template <typename Container>
    static SerializableContainerRef fixedSize (Container& container)
    {
        SerializableContainerRef ref;
        ref.data = [&container] { return std::data (container); };
        ref.size = [&container] { return (int) std::size (container); };
        return ref;
    }

    /** A resizable ref over a container with data(), size() and resize(), such as std::vector. */
    template <typename Container>
    static SerializableContainerRef resizable (Container& container)
    {
        auto ref = fixedSize (container);
        ref.resize = [&container] (int newSize) { container.resize ((std::size_t) juce::jmax (0, newSize)); };
        return ref;
    }
};

/** Base of objects that store their data as a var array.

    A derived class registers its members by reference in its constructor. toVar writes them into
    one array, [version tag, members...], in a fixed order of member kinds (int, double, float,
    bool, juce::String, float containers, int containers, bool containers, SerializableLike,
    pointers; within a kind in registration order). restoreFromVar checks the shape, the version
    tag and every element's type before it changes anything, and reports all wrong elements in
    one InvalidInputFormatException. The class takes no lock: callers serialise access to one
    object.
*/
class Serializable
{
public:
    /** A nested value stored through a pair of callbacks. */
    struct SerializableLike
    {
        std::function<juce::var()> write;
        std::function<void (const juce::var&)> read;
    };

    struct ParseResult
    {
        juce::String error;
        int version = -1;
        bool legacyLayout = false;
    };

    class InvalidInputFormatException : public std::runtime_error
    {
    public:
        explicit InvalidInputFormatException (const juce::String& message)
            : std::runtime_error (message.toStdString()) {}
    };

    /** Format revision of the layout this class writes. */
    static constexpr int formatRevision = 2;

    Serializable();
    virtual ~Serializable();

    void addMember (int& member);
    void addMember (double& member);
    void addMember (float& member);
    void addMember (bool& member);
    void addMember (juce::String& member);
    void addMember (SerializableContainerRef<float> ref);
    void addMember (SerializableContainerRef<int> ref);
    void addMember (SerializableContainerRef<bool> ref);
    void addMember (SerializableLike member);
    /** Keeps its slot but is written as void: an address is meaningless in another process and
        would leak the layout of this one into whatever stores the var. Such a member is refused
        when reading, because a stored address can never be trusted. */
    void addMember (void*& member);

    template <std::size_t N>
    void addMember (std::array<float, N>& member) { addMember (SerializableContainerRef<float>::fixedSize (member)); }
    void addMember (std::vector<float>& member) { addMember (SerializableContainerRef<float>::resizable (member)); }
    template <std::size_t N>
    void addMember (std::array<int, N>& member) { addMember (SerializableContainerRef<int>::fixedSize (member)); }
    void addMember (std::vector<int>& member) { addMember (SerializableContainerRef<int>::resizable (member)); }

    /** Forgets every registered member; the array shrinks to the version tag of the current version. */
    void clearMembers();

    /** Writes every member and returns the member array. Every call builds a fresh array, so a var
        returned earlier (and kept by the caller) never changes afterwards. */
    const juce::var& toVar();

    /** Validates the var and reads it into the members; raises InvalidInputFormatException with
        the parse error. A stored version other than this object's goes to handleVersionMismatch
        and changes no member. */
    void restoreFromVar (const juce::var& v);

    /** The validation alone; changes nothing. */
    ParseResult parseVar (const juce::var& v) const;

    static juce::var makeVersionTag (int version);

    int getVersion() const noexcept { return version; }
    int getNumMembers() const noexcept;

protected:
    virtual void handleVersionMismatch (const juce::var& v, int storedVersion) {}
    virtual void afterRestore() {}

    /** The version of the derived class's data; takes effect in the tag at the next clearMembers. */
    int version = 1;

private:
    template <typename Visitor>
    void forEachMember (bool legacyLayout, Visitor&& visit) const;

    juce::String checkTypes (const juce::Array<juce::var>& elements, bool legacyLayout) const;
    void appendSlot();

    std::vector<int*> ints;
    std::vector<double*> doubles;
    std::vector<float*> floats;
    std::vector<bool*> bools;
    std::vector<juce::String*> strings;
    std::vector<SerializableContainerRef<float>> floatContainers;
    std::vector<SerializableContainerRef<int>> intContainers;
    std::vector<SerializableContainerRef<bool>> boolContainers;
    std::vector<SerializableLike> serializableLikes;
    std::vector<void**> pointers;

    juce::var memberArray;

    // Members are held by reference: a copy would write and read the original's members.
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Serializable)
};
} // namespace zuvo
