#include "InGameState.h"

#include "CurrentScore.h"
#include "PictureTable.h"
#include "Renderer.h"
#include "WindowSize.h"
#include "assets/Assets.h"
#include "states/ScreenRegistry.h"
#include "timing/FramePacer.h"
#include "timing/FrameRate.h"

#include <cstdlib>
#include <string>

bool keys[4] = {false, false, false, false};

std::time_t (*readWallClock)() = [] { return std::time(nullptr); };

namespace {

// Per-step rules; the frame pacer turns them into rates.
constexpr int32_t speed = 10;
constexpr int opponentChance = 100;    // one in this many steps adds an opponent
constexpr std::time_t heartPeriod = 5; // a heart is tried once more than this has passed

// The field is the whole window.
constexpr int32_t fieldW = windowW;
constexpr int32_t fieldH = windowH;
static_assert(pictures::background.width == fieldW && pictures::background.height == fieldH,
              "the background covers the field");

// A pick-up is drawn, and hits, as a square of its picture's size; a heart
// lying on the field and the hearts of the health box are one picture.
constexpr int32_t itemSize = pictures::heart.width;
static_assert(pictures::heart.height == itemSize && pictures::damage.width == itemSize &&
                  pictures::damage.height == itemSize,
              "both pick-ups are squares of one size");

// The player's hitbox is the middle of its sprite, so near misses stay misses.
constexpr int32_t playerInset = 20;

constexpr SDL_Color outlineColour{255, 0, 0, 255};

FramePacer pacer(gameFrameRate);

bool collide(const SDL_Rect& a, const SDL_Rect& b) {
    return SDL_HasIntersection(&a, &b) == SDL_TRUE;
}

void outline(SDL_Renderer* renderer, const SDL_Rect& hitbox) {
    // Parked opponents lie out of view for good; their outlines would only
    // fill the renderer's queue, which keeps the memory of its longest frame.
    static const SDL_Rect window{0, 0, fieldW, fieldH};
    if (!collide(hitbox, window)) {
        return;
    }
    SDL_SetRenderDrawColor(renderer, outlineColour.r, outlineColour.g, outlineColour.b,
                           outlineColour.a);
    SDL_RenderDrawRect(renderer, &hitbox);
}

} // namespace

void InGameState::init() {
    SDL_ShowCursor(SDL_ENABLE);
    startTime = readWallClock();
}

void InGameState::handleEvents(SDL_Event& event) {
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
        changeRoom(screenName::title);
    }
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) {
        return;
    }
    const bool isPressed = event.type == SDL_KEYDOWN;
    switch (event.key.keysym.sym) {
    case SDLK_w: keys[0] = isPressed; break;
    case SDLK_a: keys[1] = isPressed; break;
    case SDLK_s: keys[2] = isPressed; break;
    case SDLK_d: keys[3] = isPressed; break;
    case SDLK_h:
        if (isPressed) {
            showHitboxes = !showHitboxes;
        }
        break;
    default: break;
    }
}

void InGameState::update() {
    // Tests the positions that the previous pass drew.
    checkCollision();

    if (std::rand() % opponentChance == 0) {
        createOpponent();
    }

    if (readWallClock() - startTime > heartPeriod) {
        startTime = readWallClock();
        spawnItem(Type::HEALTH);
    }

    for (Opponent& opponent : opponents) {
        opponent.move(opponentStep);
    }

    if (keys[0]) player.moveY(-speed);
    if (keys[1]) player.moveX(-speed);
    if (keys[2]) player.moveY(speed);
    if (keys[3]) player.moveX(speed);
}

SDL_Rect InGameState::getPlayerHitbox(const Player& player) {
    return SDL_Rect{player.x + playerInset, player.y + playerInset, spriteW - 2 * playerInset,
                    spriteH - 2 * playerInset};
}

SDL_Rect InGameState::getOpponentHitbox(const Opponent& opponent) {
    return SDL_Rect{opponent.x, opponent.y, spriteW, spriteH};
}

SDL_Rect InGameState::getItemHitbox(const Item& item) {
    return SDL_Rect{item.x, item.y, itemSize, itemSize};
}

void InGameState::checkCollision() {
    // The index moves on after a removal too, so the neighbour that slides
    // into the freed place waits for the next step.
    for (size_t index = 0; index < opponents.size(); ++index) {
        const Opponent opponent = opponents[index];
        if (opponent.x == opponent.targetX && opponent.y == opponent.targetY) {
            opponents.erase(opponents.begin() + static_cast<std::ptrdiff_t>(index));
        } else if (collide(getPlayerHitbox(player), getOpponentHitbox(opponent))) {
            if (player.health > 1) {
                player.health -= 1;
            } else {
                changeRoom(screenName::gameOver);
            }
            opponents.erase(opponents.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }

    for (size_t index = 0; index < items.size(); ++index) {
        const Item item = items[index];
        if (!collide(getPlayerHitbox(player), getItemHitbox(item))) {
            continue;
        }
        if (item.type == Type::HEALTH) {
            // A heart touched at full health stays for later.
            if (player.health <= 2) {
                player.health += 1;
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
            }
        } else {
            if (player.health > 0) {
                player.health -= 1;
            }
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
}

void InGameState::spawnItem(Type type) {
    // Both numbers are drawn even when the item is not placed.
    const int32_t x = std::rand() % fieldW;
    const int32_t y = std::rand() % fieldH;
    for (const Item& item : items) {
        if (item.type == type) {
            return;
        }
    }
    items.push_back(Item{x, y, type});
}

void InGameState::createOpponent() {
    Opponent opponent;
    // Each opponent starts just out of view and heads for a point just out of
    // view beyond the opposite edge.
    switch (std::rand() % 4) {
    case 0: // from the top
        opponent.x = std::rand() % fieldW;
        opponent.y = -spriteH;
        opponent.targetX = std::rand() % fieldW;
        opponent.targetY = fieldH + spriteH;
        break;
    case 1: // from the bottom
        opponent.x = std::rand() % fieldW;
        opponent.y = fieldH;
        opponent.targetX = std::rand() % fieldW;
        opponent.targetY = -spriteH;
        break;
    case 2: // from the left
        opponent.x = -spriteW;
        opponent.y = std::rand() % fieldH;
        opponent.targetX = fieldW + spriteW;
        opponent.targetY = std::rand() % fieldH;
        break;
    default: // from the right
        opponent.x = fieldW;
        opponent.y = std::rand() % fieldH;
        opponent.targetX = -spriteW;
        opponent.targetY = std::rand() % fieldH;
        break;
    }
    opponents.push_back(opponent);
}

namespace {

// Whether the background, drawn over the whole field, hides every pixel of
// the window: then a clear under it would only be drawn over again
// (docs/performance.md).
bool coversWindow(SDL_Renderer* renderer, SDL_Texture* background) {
    int w = 0;
    int h = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    Uint8 alpha = 0;
    return background != nullptr && SDL_GetRendererOutputSize(renderer, &w, &h) == 0 &&
           w == fieldW && h == fieldH && SDL_GetTextureBlendMode(background, &blend) == 0 &&
           blend == SDL_BLENDMODE_NONE && SDL_GetTextureAlphaMod(background, &alpha) == 0 &&
           alpha == 255;
}

} // namespace

// Drawing. It only reads the field; every picture is loaded for the frame and
// released before the frame is presented.

void InGameState::render(SDL_Renderer* renderer, double /*deltaTime*/) {
    TexturePtr background = loadTexture(renderer, pictures::background.path);
    if (!coversWindow(renderer, background.get())) {
        SDL_SetRenderDrawColor(renderer, 35, 39, 42, 255);
        SDL_RenderClear(renderer);
    }
    drawTexture(renderer, background.get(), 0, 0, fieldW, fieldH);

    for (const Item& item : items) {
        renderItem(renderer, item);
    }

    TexturePtr playerTexture = loadTexture(renderer, pictures::player.path, spriteW, spriteH);
    renderPlayer(renderer, playerTexture.get(), player);

    TexturePtr opponentTexture = loadTexture(renderer, pictures::opponent.path, spriteW, spriteH);
    for (const Opponent& opponent : opponents) {
        renderOpponent(renderer, opponentTexture.get(), opponent);
    }

    TexturePtr heart = loadTexture(renderer, pictures::heart.path, itemSize, itemSize);
    renderHUD(renderer, heart.get());

    background.reset();
    playerTexture.reset();
    opponentTexture.reset();
    heart.reset();
    SDL_RenderPresent(renderer);
    pacer.waitForNextFrame();
}

void InGameState::renderItem(SDL_Renderer* renderer, Item i) const {
    TexturePtr itemTexture =
        loadTexture(renderer, (i.type == Type::HEALTH ? pictures::heart : pictures::damage).path,
                    itemSize, itemSize);
    drawTexture(renderer, itemTexture.get(), i.x, i.y, itemSize, itemSize);
    itemTexture.reset();
    if (showHitboxes) {
        outline(renderer, getItemHitbox(i));
    }
}

void InGameState::renderPlayer(SDL_Renderer* renderer, SDL_Texture* playerTexture, Player p) const {
    drawTexture(renderer, playerTexture, p.x, p.y, spriteW, spriteH);
    if (showHitboxes) {
        outline(renderer, getPlayerHitbox(p));
    }
}

void InGameState::renderOpponent(SDL_Renderer* renderer, SDL_Texture* opponentTexture,
                                 Opponent o) const {
    drawTexture(renderer, opponentTexture, o.x, o.y, spriteW, spriteH);
    if (showHitboxes) {
        outline(renderer, getOpponentHitbox(o));
    }
}

void InGameState::renderHUD(SDL_Renderer* renderer, SDL_Texture* heart) const {
    // The health box; the player's moves keep its sprite out of it.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    const SDL_Rect bgRect{0, 0, healthBoxW, healthBoxH};
    SDL_RenderFillRect(renderer, &bgRect);
    for (uint32_t i = 0; i < player.health; ++i) {
        drawTexture(renderer, heart, 30 * static_cast<int32_t>(i) + 10, 10, itemSize, itemSize);
    }

    FontPtr font = openFont(fontPath);
    const int32_t runningScore = currentScore();
    const int32_t marginL = scoreMargin(runningScore);
    // Still black from the health box: drawing pictures leaves the colour alone.
    const SDL_Rect highRect{marginL + 570, 0, 120, 40};
    SDL_RenderFillRect(renderer, &highRect);
    drawText(renderer, font.get(), std::to_string(runningScore), marginL + 580, 10,
             SDL_Color{255, 255, 255, 255});
}

int32_t scoreMargin(int32_t runningScore) {
    int32_t marginL = 90;
    if (runningScore > 9) marginL = 70;
    if (runningScore > 99) marginL = 50;
    if (runningScore > 999) marginL = 20;
    if (runningScore > 9999) marginL = 0;
    return marginL;
}
