#pragma once

#include <SDL.h>

#include <cstddef>

// Event types that no screen of the game reads, from the window and the
// system to joysticks and user events: hostile-input tests send them to show
// they change nothing.
inline constexpr Uint32 unreadEventTypes[] = {SDL_QUIT,
                                              SDL_WINDOWEVENT,
                                              SDL_TEXTINPUT,
                                              SDL_TEXTEDITING,
                                              SDL_MOUSEWHEEL,
                                              SDL_JOYAXISMOTION,
                                              SDL_JOYBUTTONDOWN,
                                              SDL_JOYHATMOTION,
                                              SDL_CONTROLLERBUTTONDOWN,
                                              SDL_FINGERDOWN,
                                              SDL_KEYMAPCHANGED,
                                              SDL_RENDER_TARGETS_RESET,
                                              SDL_APP_WILLENTERBACKGROUND,
                                              SDL_DISPLAYEVENT,
                                              SDL_SYSWMEVENT,
                                              SDL_USEREVENT,
                                              SDL_LASTEVENT - 1};
inline constexpr std::size_t unreadEventTypeCount =
    sizeof unreadEventTypes / sizeof unreadEventTypes[0];
