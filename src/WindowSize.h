#pragma once

#include <cstdint>

// The window's size in pixels. The playing field is the whole window, so the
// field's rules, the figures' bounds and the drawing all measure by it.
constexpr int32_t windowW = 700;
constexpr int32_t windowH = 500;
