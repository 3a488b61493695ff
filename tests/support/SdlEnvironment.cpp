/*
 * Registers a global gtest environment during static initialisation, so its set-up runs before the
 * first test and its tear-down after the last, closing the font library before SDL, the reverse of
 * the opening order.
 */
#include "SdlEnvironment.h"

#include "timing/FramePacer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

namespace {

class SdlEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        FramePacer::setEnabled(false);
    }
    void TearDown() override {
        TTF_Quit();
        SDL_Quit();
    }
};

// Registered before main runs; gtest owns and deletes it.
[[maybe_unused]] ::testing::Environment* const sdlEnvironment =
    ::testing::AddGlobalTestEnvironment(new SdlEnvironment);

} // namespace
