#include "zuvo_lookandfeel.h"

#include <ZuvoFonts.h>

#include "lookandfeel/EmbeddedFonts.cpp"
#include "lookandfeel/LookAndFeel.cpp"
#include "lookandfeel/LookAndFeelDrawing.cpp"
#include "views/TopLevelViewComponent.cpp"
#include "buttons/ExpandArrowButton.cpp"
