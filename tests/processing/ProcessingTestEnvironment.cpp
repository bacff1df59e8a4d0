// Every processor built by these tests writes preferences and the preset "default": point HOME
// at a temporary folder before the first test runs, so no test touches the real user's files.
#include "../zuvo_utilities/TemporaryHome.h"

namespace
{
const bool temporaryHomeIsSet = (arvo::test::TemporaryHome::get(), true);
} // namespace
