/*
 * Streams a var recursively: an array var re-enters printVar per element, so [1, [2, 3]] becomes
 * "[ 1 [ 2 3 ] ]".
 */
#include "VarPrinting.h"

namespace zuvo
{
std::ostream& printVar (std::ostream& stream, const juce::var& value)
{
    if (const auto* array = value.getArray())
    {
        stream << "[ ";

        for (const auto& element : *array)
        {
            printVar (stream, element);
            stream << ' ';
        }

        return stream << ']';
    }

    return stream << value.toString().toStdString();
}
} // namespace zuvo
