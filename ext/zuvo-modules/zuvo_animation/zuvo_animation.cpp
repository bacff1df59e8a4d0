#include "zuvo_animation.h"

#include "animator/Animator.cpp"
