#pragma once

#include <string_view>

/** The product's name as the plug-in state carries it and as its folders are named, the one the
    build defines (source/CMakeLists.txt) and hands to the framework too. It lives below every
    folder of the product and includes nothing of it: the state checks and the preset files need
    it where no editor is built. */
inline constexpr std::string_view productName = ARVO_PRODUCT_NAME;
