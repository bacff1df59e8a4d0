#include "zuvo_housestyle.h"

#include "widgets/Dropdown.cpp"
#include "widgets/DataTable.cpp"
#include "widgets/DiscreteValueSlider.cpp"
#include "lookandfeel/KorvaneLookAndFeel.cpp"
#include "lookandfeel/KorvaneLookAndFeelDrawing.cpp"
#include "lookandfeel/KorvaneLookAndFeelRevisions.cpp"
#include "tools/LiveConstrainer.cpp"
