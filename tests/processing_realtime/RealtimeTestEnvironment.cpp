// Every processor writes preferences and the preset "default": keep them in a temporary home.
#include "../zuvo_utilities/TemporaryHome.h"

namespace
{
const bool temporaryHomeIsSet = (arvo::test::TemporaryHome::get(), true);
} // namespace
