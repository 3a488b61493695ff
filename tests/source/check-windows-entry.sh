#!/usr/bin/env bash
# Compiles the game's entry point and Windows files as the Windows build sees
# them, so the WinMain path keeps compiling on a machine without Windows.
# Debian ships no Windows SDL2, but its headers are platform-neutral apart
# from one generated configuration file, which a small include folder supplies.
set -euo pipefail
source_dir=$1
scratch=$2

compiler=x86_64-w64-mingw32-g++
if ! command -v "$compiler" >/dev/null; then
  echo "skipped: $compiler is not installed (Debian package g++-mingw-w64-x86-64)"
  exit 77
fi

mkdir -p "$scratch/SDL2"
ln -sf "$(dpkg -L libsdl2-dev | grep '/_real_SDL_config.h$' | head -n 1)" "$scratch/SDL2/"

# The entry point and the Windows files of src/platform/, with the icon's
# resource id that cmake/platforms/windows.cmake gives.
for file in main.cpp platform/windows/PlatformSetup.cpp platform/windows/WinMain.cpp \
  platform/windows/FileAccess.cpp; do
  "$compiler" -std=c++17 -Wall -Wextra -Werror -fsyntax-only -DKESTRIVAL_ICON_RESOURCE='"1"' \
    -I"$source_dir/src" -I/usr/include/SDL2 -I"$scratch" "$source_dir/src/$file"
done

# The Windows entry point must be there and must hand over to the game.
"$compiler" -std=c++17 -E -I"$source_dir/src" -I/usr/include/SDL2 -I"$scratch" \
  "$source_dir/src/platform/windows/WinMain.cpp" | tr -s ' \n' ' ' | grep -q 'int WinMain(.*return SDL_main('
echo "WinMain compiles and calls the game's main routine"
