/*
 * Constructs a parameter set with its link and counts eighteen parameters.
 */
#include <movra_parameters/movra_parameters.h>
#include <gtest/gtest.h>
TEST (Smoke, Builds) { movra::ParameterInstanceSet set; movra::MemoryParameterLink link (set); EXPECT_EQ (set.instancesById.size(), 18u); }
