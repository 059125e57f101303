// headless_fixture.h -- a test that draws: the platform started on the headless backend with a
// memory frame of the given size, closed again after the test.
#pragma once

#include <gtest/gtest.h>

#include "platform/platform.h"

// Opens the headless platform: Allegro, a width x height frame, fonts, silent sound, no script.
void StartHeadlessPlatform(int width = 1024, int height = 768);
void StopHeadlessPlatform();
// The frame's pixel at (x, y) as 0xRRGGBB, as drawn so far (ShowScreen not needed).
unsigned FramePixel(int x, int y);
// The frame as the last ShowScreen presented it.
unsigned ShownPixel(int x, int y);

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override { StartHeadlessPlatform(); }
    void TearDown() override { StopHeadlessPlatform(); }
};
