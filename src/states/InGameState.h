#pragma once

#include "GameState.h"
#include "entities/Opponent.h"
#include "entities/Player.h"

#include <SDL.h>

#include <cstdint>
#include <ctime>
#include <vector>

enum class Type : int32_t {
    HEALTH = 0,
    DAMAGE = 1,
};

// A pick-up lying on the field, its picture's size from (x, y).
struct Item {
    int32_t x;
    int32_t y;
    Type type;
};

// Movement flags W, A, S, D, set by key-down and cleared by key-up. They
// belong to no screen visit: a key released on the title screen stays held.
extern bool keys[4];

// How far an opponent moves on each axis in one step.
constexpr int32_t opponentStep = 3;

// The wall clock that times the hearts, in whole seconds. A seam so the tests
// can move time on without sleeping.
extern std::time_t (*readWallClock)();

// The playing field: the rules of play and their drawing.
class InGameState : public GameState {
private:
    Player player;
    std::vector<Opponent> opponents;
    std::vector<Item> items;
    std::time_t startTime = 0;
    bool showHitboxes = false;

    void renderPlayer(SDL_Renderer* renderer, SDL_Texture* playerTexture, Player p) const;

    // Lets the tests set up and inspect a field.
    friend class InGameStateProbe;

public:
    ~InGameState() override = default;
    void init() override;
    void handleEvents(SDL_Event& event) override;
    void update() override;
    void render(SDL_Renderer* renderer, double deltaTime) override;

    static SDL_Rect getPlayerHitbox(const Player& player);
    static SDL_Rect getOpponentHitbox(const Opponent& opponent);
    static SDL_Rect getItemHitbox(const Item& item);
    void spawnItem(Type type);
    void createOpponent();
    void checkCollision();
    void renderHUD(SDL_Renderer* renderer, SDL_Texture* heart) const;
    void renderItem(SDL_Renderer* renderer, Item i) const;
    void renderOpponent(SDL_Renderer* renderer, SDL_Texture* opponentTexture, Opponent o) const;
};

// How far the score box moves left so that a score of more digits still fits.
int32_t scoreMargin(int32_t runningScore);
