#pragma once

// The passes a second that the paced screens keep, and that the page's frame
// gate lets through.
constexpr int gameFrameRate = 60;
