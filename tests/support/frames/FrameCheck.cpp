// Compares a screenshot of the game's window, pixel for pixel, with the frame
// the game's own screens draw for the same state on a software renderer. What
// differs by design is found in the picture and drawn into the reference too,
// or left out by a rectangle that says why; nothing else may differ.
//
//   kestrival_frame_check REFERENCE_FOLDER SHOT title [without-prompt]
//   kestrival_frame_check REFERENCE_FOLDER SHOT field PLAYER_X PLAYER_Y [hitboxes] [pointer X Y]
//   kestrival_frame_check REFERENCE_FOLDER SHOT ending [pointer X Y]
//
// "pointer X Y" leaves out the system pointer at the mouse, for a display
// that draws it into the screenshot.
//
// REFERENCE_FOLDER holds the build's own res/, so a game started from a copy
// with other art is compared with the art the build made. Status 0: the same;
// 1: they differ, and the line says where; 2: the check could not be made.

#include "Canvas.h"
#include "FrameDiff.h"
#include "ReferenceFrame.h"
#include "Renderer.h"
#include "assets/Assets.h"
#include "states/EndingState.h"
#include "timing/FramePacer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr SDL_Rect logoArea{235, 100, 230, 125};
constexpr SDL_Rect promptArea{190, 320, 180, 28};

bool randomComponent(Uint8 c) {
    return c >= 55 && c <= 254;
}

// The prompt's colour comes from rand every 30 frames: white at first, then
// each component 55 to 254. Read where the white reference is wholly covered
// by a letter; every such pixel must show the one colour.
bool promptColour(const Frame& shot, const Canvas& white, SDL_Color& colour, std::string& why) {
    bool found = false;
    for (int y = promptArea.y; y < promptArea.y + promptArea.h; ++y) {
        for (int x = promptArea.x; x < promptArea.x + promptArea.w; ++x) {
            if (!white.isColour(x, y, 255, 255, 255)) continue;
            const SDL_Color c = shot.pixel(x, y);
            if (!found) {
                colour = c;
                found = true;
            } else if (c.r != colour.r || c.g != colour.g || c.b != colour.b) {
                why = "the prompt is not one colour: " + describe(colour) + " and " + describe(c) +
                      " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                return false;
            }
        }
    }
    if (!found) {
        why = "the reference prompt has no fully lit pixel";
        return false;
    }
    const bool white255 = colour.r == 255 && colour.g == 255 && colour.b == 255;
    if (!white255 &&
        !(randomComponent(colour.r) && randomComponent(colour.g) && randomComponent(colour.b))) {
        why = "the prompt's colour " + describe(colour) + " is neither white nor 55 to 254 each";
        return false;
    }
    return true;
}

std::string reasons(const std::vector<MaskRect>& masks) {
    std::string text;
    for (const MaskRect& mask : masks) {
        text += (text.empty() ? "" : " and ") + std::string(mask.reason);
    }
    return text;
}

// Where the field and the game-over screen show the system pointer, a
// compositor that draws it into its output (weston) shows it in the
// screenshot: an arrow at most 32 pixels square, from a little above and left
// of the mouse.
MaskRect systemPointer(int x, int y) {
    return MaskRect{{x - 4, y - 4, 36, 36}, "the system pointer, drawn by the compositor"};
}

// The points of the pointer's circle, from its centre, as the game plots it.
std::vector<SDL_Point> circlePoints() {
    Canvas blank;
    blank.clear(0, 0, 0);
    SDL_SetRenderDrawColor(blank.renderer(), 255, 255, 255, 255);
    drawCircle(blank.renderer(), 50, 50, 10);
    std::vector<SDL_Point> points;
    for (int y = 30; y <= 70; ++y) {
        for (int x = 30; x <= 70; ++x) {
            if (blank.isColour(x, y, 255, 255, 255)) points.push_back(SDL_Point{x - 50, y - 50});
        }
    }
    return points;
}

// The title: logo and prompt exact, the prompt in a colour it may take, and
// the pointer's circle wherever the mouse last was.
int checkTitle(const Frame& shot, bool withPrompt) {
    const std::vector<SDL_Point> circle = circlePoints();
    Canvas reference;
    TitleState state;
    // Without its font the title has no prompt: black on black draws none.
    if (!withPrompt) state.prompt = SDL_Color{0, 0, 0, 255};
    drawTitle(reference, state);
    if (withPrompt) {
        std::string why;
        if (!promptColour(shot, reference, state.prompt, why)) {
            std::printf("frame check: title: %s\n", why.c_str());
            return 1;
        }
        drawTitle(reference, state);
    }
    const std::string promptText = withPrompt ? describe(state.prompt) : "none";
    // The circle follows the mouse. Away from the logo and the prompt the
    // title is black, so the first pixel lit there is one of the circle's
    // points, and its centre is that pixel less one of their offsets.
    const std::vector<MaskRect> pictures{{logoArea, "the logo"}, {promptArea, "the prompt"}};
    const Difference elsewhere = compare(shot, reference, pictures);
    if (elsewhere.count != 0 && elsewhere.count <= static_cast<int>(circle.size())) {
        for (const SDL_Point& offset : circle) {
            TitleState moved = state;
            moved.mouse = SDL_Point{elsewhere.first.x - offset.x, elsewhere.first.y - offset.y};
            Canvas withCircle;
            drawTitle(withCircle, moved);
            if (compare(shot, withCircle, pictures).count == 0) {
                state = moved;
                break;
            }
        }
    }
    drawTitle(reference, state);
    const Difference diff = compare(shot, reference, {});
    const std::string circleText =
        state.mouse.x == -100 && state.mouse.y == -100
            ? std::string("none")
            : "at (" + std::to_string(state.mouse.x) + ", " + std::to_string(state.mouse.y) + ")";
    if (diff.count != 0) {
        std::printf("frame check: title: %s (pointer circle %s, prompt %s)\n", diff.text().c_str(),
                    circleText.c_str(), promptText.c_str());
        return 1;
    }
    std::printf("frame check: title matches, pointer circle %s, prompt %s\n", circleText.c_str(),
                promptText.c_str());
    return 0;
}

// The score's digits and the box behind them: the score is the run's time, in
// tenths of a second, and the box moves left as it gains digits.
const MaskRect scoreBox{{570, 0, 130, 40}, "the running score and its box"};

int checkField(const Frame& shot, FieldState state, std::vector<MaskRect> masks) {
    masks.push_back(scoreBox);
    // Health: the hearts of the health box, one to three.
    for (uint32_t health = 3; health >= 1; --health) {
        FieldState tried = state;
        tried.health = health;
        Canvas reference;
        drawField(reference, tried);
        if (compare(shot, reference, masks, SDL_Rect{0, 0, 105, 40}).count == 0) {
            state.health = health;
            break;
        }
    }
    const std::string found = findFigures(shot, state, masks);
    Canvas reference;
    drawField(reference, state);
    const Difference diff = compare(shot, reference, masks);
    if (diff.count != 0) {
        std::printf("frame check: field: %s%s\n", diff.text().c_str(), found.c_str());
        return 1;
    }
    std::printf("frame check: field matches outside %s: health %u, %zu opponents, %zu hearts\n",
                reasons(masks).c_str(), state.health, state.opponents.size(), state.items.size());
    return 0;
}

// The final score is the run's time: its digits, after "Score: ", are left out.
int checkEnding(const Frame& shot, std::vector<MaskRect> masks) {
    Canvas reference;
    drawEnding(reference, 0);
    FontPtr font = openFont(fontPath);
    int labelW = 0;
    int lineH = 0;
    if (!font || TTF_SizeUTF8(font.get(), "Score: ", &labelW, &lineH) != 0) {
        std::printf("frame check: the reference font could not be measured\n");
        return 2;
    }
    const MaskRect digits{{230 + labelW, 250, 700 - 230 - labelW, lineH},
                          "the final score's digits"};
    masks.push_back(digits);
    const Difference diff = compare(shot, reference, masks);
    if (diff.count != 0) {
        std::printf("frame check: game over: %s\n", diff.text().c_str());
        return 1;
    }
    const int lit = countLit(shot, digits.area);
    if (lit == 0) {
        std::printf("frame check: game over: no score digits after \"Score: \"\n");
        return 1;
    }
    std::printf("frame check: game over matches outside %s (%d lit pixels in the digits)\n",
                reasons(masks).c_str(), lit);
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: kestrival_frame_check REFERENCE_FOLDER SHOT title [without-prompt]\n"
                 "       kestrival_frame_check REFERENCE_FOLDER SHOT field X Y [hitboxes] "
                 "[pointer X Y]\n"
                 "       kestrival_frame_check REFERENCE_FOLDER SHOT ending [pointer X Y]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    SDL_SetMainReady();
    if (argc < 4) return usage();
    const std::string screen = argv[3];
    Frame shot;
    std::string why;
    if (!shot.load(argv[2], why)) {
        std::printf("frame check: %s\n", why.c_str());
        return 2;
    }
    if (chdir(argv[1]) != 0) {
        std::printf("frame check: cannot enter %s\n", argv[1]);
        return 2;
    }
    if (TTF_Init() != 0) {
        std::printf("frame check: %s\n", TTF_GetError());
        return 2;
    }
    FramePacer::setEnabled(false);
    if (shot.width() != windowW || shot.height() != windowH) {
        std::printf("frame check: the picture is %dx%d, not %dx%d\n", shot.width(), shot.height(),
                    windowW, windowH);
        return 1;
    }
    std::vector<std::string> args(argv + 4, argv + argc);
    std::vector<MaskRect> masks;
    if (args.size() >= 3 && args[args.size() - 3] == "pointer") {
        masks.push_back(systemPointer(std::atoi(args[args.size() - 2].c_str()),
                                      std::atoi(args.back().c_str())));
        args.resize(args.size() - 3);
    }
    if (screen == "title" && args.size() <= 1 && masks.empty()) {
        return checkTitle(shot, args.empty() || args[0] != "without-prompt");
    }
    if (screen == "field" && (args.size() == 2 || args.size() == 3)) {
        FieldState state;
        state.playerX = std::atoi(args[0].c_str());
        state.playerY = std::atoi(args[1].c_str());
        state.hitboxes = args.size() == 3 && args[2] == "hitboxes";
        return checkField(shot, state, masks);
    }
    if (screen == "ending" && args.empty()) return checkEnding(shot, masks);
    return usage();
}
