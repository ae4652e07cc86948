/*
 * Builds a default grid and checks that pi(1, 0) gives 20.
 */
#include "grid/cellgrid.h"
#include <gtest/gtest.h>
TEST(Smoke, Builds) { disctrace::CellGrid g; EXPECT_EQ(g.pi(1, 0), 20); }
