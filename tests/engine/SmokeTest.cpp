/*
 * Checks that a default-constructed SplitPlan has a piece count of zero.
 */
#include <gtest/gtest.h>
#include "SplitRun.h"
TEST(Smoke, Builds) { quillan::SplitPlan plan; EXPECT_EQ(plan.m_nPieceCount, 0u); }
