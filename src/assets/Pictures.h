#pragma once

// One row of art/pictures.table: a picture the build draws and the size it is
// shown at. PictureTable.h, which the build writes from that table, holds them.
struct PictureRow {
    const char* source; // the art source, art/<source>.txt
    int scale;          // each pixel of its grid drawn as scale x scale
    const char* file;   // what the build makes, from the build folder
    int width;          // the size the game draws it at; an icon's own size
    int height;
};

// A picture of res/ as the game loads it: its path from the game's folder
// and the size it is drawn at.
struct Picture {
    const char* path;
    int width;
    int height;
};
