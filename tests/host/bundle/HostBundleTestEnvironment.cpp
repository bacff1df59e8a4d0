// The loaded plug-in writes preferences and the preset "default" into the user's folders: keep
// them in a temporary home for the whole run.
#include "../../zuvo_utilities/TemporaryHome.h"

namespace
{
const bool temporaryHomeIsSet = (arvo::test::TemporaryHome::get(), true);
} // namespace
