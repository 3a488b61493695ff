// What one frame of each screen costs, against the cheapest frames a window
// can show at all, measured in one run on the game's own kind of renderer.
//
// Run from anywhere (it finds the build folder's res/):
//   kestrival_bench                      7 interleaved repetitions, medians,
//                                        then a summary
//   kestrival_bench --benchmark_filter=field
// Every --benchmark_* flag of the library works; the summary uses whatever
// ran, the median when there were repetitions.

#include "BenchSupport.h"
#include "FloorFrame.h"
#include "OwnBackground.h"

#include "../tests/support/InGameStateProbe.h"

#include "PictureTable.h"
#include "Renderer.h"
#include "WindowSize.h"
#include "assets/Assets.h"
#include "states/EndingState.h"
#include "states/InGameState.h"
#include "states/MainMenuState.h"
#include "timing/FramePacer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <spng.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

SDL_Renderer* renderer = nullptr;

void floorClearPresent(benchmark::State& state) {
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    }
}

void floorCopy(benchmark::State& state, bool withAlpha) {
    SDL_Texture* texture = floorframe::makePicture(renderer, withAlpha);
    for (auto _ : state) {
        floorframe::draw(renderer, texture);
    }
    SDL_DestroyTexture(texture);
}

void titleFrame(benchmark::State& state) {
    MainMenuState title;
    // The circle wholly in view, below the prompt.
    mouseX = 350;
    mouseY = 420;
    for (auto _ : state) {
        // A long previous pass: the screen's own wait comes to 0 ms.
        title.render(renderer, 1000.0);
    }
}

void fieldFrame(benchmark::State& state) {
    InGameState field;
    InGameStateProbe probe(field);
    probe.opponents() = bench::parkedOpponents(static_cast<int>(state.range(0)));
    probe.showHitboxes() = state.range(1) != 0;
    if (state.range(2) != 0) {
        probe.items().push_back(Item{300, 300, Type::HEALTH});
    }
    for (auto _ : state) {
        field.render(renderer, bench::pacedPassMs);
    }
    state.counters["opponents"] = static_cast<double>(probe.opponents().size());
}

void endingFrame(benchmark::State& state) {
    EndingState ending;
    score = 1234; // four digits, a game of two minutes
    for (auto _ : state) {
        ending.render(renderer, bench::pacedPassMs);
    }
}

// A player's own 700x500 background, RGB and RGBA (OwnBackground.h): the
// field with it, and one decode of the file by libspng alone, which the
// frame should cost little more than.
bench::OwnBackground ownBackgrounds[2];

void ownField(benchmark::State& state, int kind) {
    char here[4096] = "";
    if (getcwd(here, sizeof here) == nullptr || chdir(ownBackgrounds[kind].folder.c_str()) != 0) {
        state.SkipWithError("cannot enter the own background's folder");
        return;
    }
    InGameState field;
    for (auto _ : state) {
        field.render(renderer, bench::pacedPassMs);
    }
    if (chdir(here) != 0) {
        std::perror("kestrival_bench: chdir back");
    }
}

void ownDecode(benchmark::State& state, int kind) {
    const std::vector<uint8_t>& bytes = ownBackgrounds[kind].bytes;
    std::vector<uint8_t> rgba;
    for (auto _ : state) {
        spng_ctx* context = spng_ctx_new(0);
        spng_set_png_buffer(context, bytes.data(), bytes.size());
        size_t size = 0;
        spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size);
        rgba.resize(size);
        if (spng_decode_image(context, rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) {
            state.SkipWithError("libspng cannot decode the own background");
        }
        spng_ctx_free(context);
        benchmark::DoNotOptimize(rgba.data());
    }
}

// The parts of a frame, each as the screen does it, flushed so the drawing
// is counted here and not in whatever comes next.

void partPicture(benchmark::State& state, const char* path, SDL_Rect at) {
    for (auto _ : state) {
        TexturePtr texture = loadTexture(renderer, path);
        drawTexture(renderer, texture.get(), at.x, at.y, at.w, at.h);
        texture.reset();
        SDL_RenderFlush(renderer);
    }
}

void partText(benchmark::State& state, std::vector<std::string> lines) {
    for (auto _ : state) {
        FontPtr font = openFont(fontPath);
        int y = 200;
        for (const std::string& line : lines) {
            drawText(renderer, font.get(), line, 230, y, SDL_Color{255, 0, 0, 255});
            y += 50;
        }
        font.reset();
        SDL_RenderFlush(renderer);
    }
}

// The game-over screen's two lines drawn with changes to the per-frame text
// code that keep nothing across frames, to see what each would save: the
// font left unhinted (its bytecode hinting runs for every glyph of every
// frame, since the font is opened anew), and the copy sized from the
// rendered surface instead of a second measuring pass over the text.
void whatIfText(benchmark::State& state, bool unhinted, bool sizeFromSurface) {
    const SDL_Color red{255, 0, 0, 255};
    for (auto _ : state) {
        FontPtr font = openFont(fontPath);
        if (unhinted && font) {
            TTF_SetFontHinting(font.get(), TTF_HINTING_NONE);
        }
        int y = 200;
        for (const char* line : {"GAME OVER", "Score: 1234"}) {
            if (!sizeFromSurface) {
                drawText(renderer, font.get(), line, 230, y, red);
            } else {
                SDL_Surface* surface = TTF_RenderText_Solid(font.get(), line, red);
                SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
                const SDL_Rect dist{230, y, surface ? surface->w : 0, surface ? surface->h : 0};
                SDL_RenderCopy(renderer, texture, nullptr, &dist);
                SDL_FreeSurface(surface);
                SDL_DestroyTexture(texture);
            }
            y += 50;
        }
        font.reset();
        SDL_RenderFlush(renderer);
    }
}

void partFontOpenClose(benchmark::State& state) {
    for (auto _ : state) {
        FontPtr font = openFont(fontPath);
        benchmark::DoNotOptimize(font.get());
    }
}

void partCircle(benchmark::State& state) {
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    for (auto _ : state) {
        drawCircle(renderer, 350, 420, 10);
        SDL_RenderFlush(renderer);
    }
}

void registerAll() {
    using benchmark::RegisterBenchmark;
    auto frame = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    frame(RegisterBenchmark("floor/clear_present", floorClearPresent));
    frame(RegisterBenchmark("floor/opaque_copy", floorCopy, false));
    frame(RegisterBenchmark("floor/alpha_copy", floorCopy, true));
    frame(RegisterBenchmark("title", titleFrame));
    auto* field = RegisterBenchmark("field", fieldFrame);
    frame(field);
    field->ArgNames({"opponents", "hitboxes", "hearts"});
    for (int opponents : {0, 100, 10000}) {
        for (int hitboxes : {0, 1}) {
            field->Args({opponents, hitboxes, 0});
        }
    }
    field->Args({100, 0, 1});
    frame(RegisterBenchmark("ending", endingFrame));
    frame(RegisterBenchmark("own/rgb/field", ownField, 0));
    frame(RegisterBenchmark("own/rgb/decode", ownDecode, 0));
    frame(RegisterBenchmark("own/rgba/field", ownField, 1));
    frame(RegisterBenchmark("own/rgba/decode", ownDecode, 1));

    // Each where the game draws it; the opponent off the field's right edge.
    const auto part = [&frame](const char* name, const Picture& shown, int x, int y) {
        frame(RegisterBenchmark(name, partPicture, shown.path,
                                SDL_Rect{x, y, shown.width, shown.height}));
    };
    part("part/background", pictures::background, 0, 0);
    part("part/player", pictures::player, 40, 40);
    part("part/opponent_offscreen", pictures::opponent, 778, 100);
    part("part/heart", pictures::heart, 10, 10);
    part("part/logo", pictures::logo, 235, 100);
    frame(RegisterBenchmark("part/font_open_close", partFontOpenClose));
    frame(RegisterBenchmark("part/score_text", partText, std::vector<std::string>{"1234"}));
    frame(RegisterBenchmark("part/prompt_text", partText,
                            std::vector<std::string>{"Click to Start"}));
    frame(RegisterBenchmark("part/gameover_text", partText,
                            std::vector<std::string>{"GAME OVER", "Score: 1234"}));
    frame(RegisterBenchmark("part/circle", partCircle));
    frame(RegisterBenchmark("whatif/gameover_text/unhinted", whatIfText, true, false));
    frame(RegisterBenchmark("whatif/gameover_text/sized_from_surface", whatIfText, false, true));
    frame(RegisterBenchmark("whatif/gameover_text/both", whatIfText, true, true));
}

// Shows the library's usual table and keeps, for each benchmark, the median
// of its repetitions (or its one run), keyed by its name without the suffix.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (median || single) {
                std::string name = run.run_name.function_name;
                if (!run.run_name.args.empty()) {
                    name += "/" + run.run_name.args;
                }
                // All frames are registered in milliseconds.
                medians[name] = run.GetAdjustedRealTime();
            }
        }
    }

    std::map<std::string, double> medians;
};

bool has(const std::map<std::string, double>& m, const char* name) {
    return m.count(name) != 0;
}

void verdict(const char* what, double value, double limit, const char* limitText) {
    if (value <= limit) {
        std::printf("  %-44s %7.3f ms <= %s = %.3f ms: met (%.0f%% of it)\n", what, value,
                    limitText, limit, 100.0 * value / limit);
    } else {
        std::printf("  %-44s %7.3f ms >  %s = %.3f ms: MISSED by %.3f ms (%.0f%%)\n", what, value,
                    limitText, limit, value - limit, 100.0 * (value - limit) / limit);
    }
}

void printSummary(const std::map<std::string, double>& ms) {
    std::printf("\nMedian ms per frame, and as a multiple of the floors measured in this run\n");
    std::printf("  %-44s %9s %10s %10s\n", "frame", "ms", "x clear", "x copy");
    const double clear = has(ms, "floor/clear_present") ? ms.at("floor/clear_present") : 0;
    const double copy = has(ms, "floor/opaque_copy") ? ms.at("floor/opaque_copy") : 0;
    for (const auto& [name, value] : ms) {
        std::printf("  %-44s %9.3f", name.c_str(), value);
        if (clear > 0) {
            std::printf(" %10.2f", value / clear);
        } else {
            std::printf(" %10s", "-");
        }
        if (copy > 0) {
            std::printf(" %10.2f", value / copy);
        } else {
            std::printf(" %10s", "-");
        }
        std::printf("\n");
    }

    std::printf("\nTargets\n");
    const char* field100 = "field/opponents:100/hitboxes:0/hearts:0";
    if (copy > 0 && has(ms, field100)) {
        verdict("field, 100 parked opponents", ms.at(field100), 1.3 * copy,
                "1.3 x opaque-copy floor");
    }
    if (clear > 0 && has(ms, "title") && has(ms, "part/logo") && has(ms, "part/prompt_text")) {
        verdict("title", ms.at("title"), 2 * clear + ms.at("part/logo") + ms.at("part/prompt_text"),
                "2 x clear floor + logo + prompt");
    }
    if (clear > 0 && has(ms, "ending") && has(ms, "part/gameover_text")) {
        verdict("game over", ms.at("ending"), 2 * clear + ms.at("part/gameover_text"),
                "2 x clear floor + its two lines");
    }
    for (const char* kind : {"rgb", "rgba"}) {
        const std::string field = std::string("own/") + kind + "/field";
        const std::string decode = std::string("own/") + kind + "/decode";
        if (copy > 0 && has(ms, field.c_str()) && has(ms, decode.c_str())) {
            const std::string what = std::string("field, a player's 700x500 ") + kind;
            verdict(what.c_str(), ms.at(field), 1.2 * ms.at(decode) + copy,
                    "1.2 x one decode + opaque-copy floor");
            std::printf("  %-44s %7.2fx one decode\n", "  its frame past the floor",
                        (ms.at(field) - copy) / ms.at(decode));
        }
    }
}

// What each picture costs to draw depends on its size and on whether the
// renderer must blend it; this says both for every picture of res/.
void printArt() {
    char here[4096] = "?";
    if (getcwd(here, sizeof here) == nullptr) {
        std::strcpy(here, "?");
    }
    std::printf("\nPictures in %s/res as the game loads them\n", here);
    std::printf("  %-14s %7s %9s %-22s %-6s %s\n", "file", "bytes", "size", "decoded as", "key",
                "texture blend");
    for (const PictureRow& row : pictureTable) {
        if (std::strncmp(row.file, "res/", 4) != 0) {
            continue;
        }
        const std::string path = std::string("./") + row.file;
        struct stat info {};
        const long bytes = stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
        SDL_Surface* surface = IMG_Load(path.c_str());
        SDL_Texture* texture = IMG_LoadTexture(renderer, path.c_str());
        if (surface == nullptr || texture == nullptr) {
            std::printf("  %-14s cannot be loaded\n", path.c_str() + 6);
        } else {
            Uint32 key = 0;
            const bool keyed = SDL_GetColorKey(surface, &key) == 0;
            SDL_BlendMode blend = SDL_BLENDMODE_NONE;
            SDL_GetTextureBlendMode(texture, &blend);
            std::printf("  %-14s %7ld %4dx%-4d %-22s %-6s %s\n", path.c_str() + 6, bytes,
                        surface->w, surface->h, SDL_GetPixelFormatName(surface->format->format),
                        keyed ? "yes" : "no",
                        blend == SDL_BLENDMODE_NONE ? "none (opaque copy)" : "blended");
        }
        SDL_DestroyTexture(texture);
        SDL_FreeSurface(surface);
    }
}

bool hasFlag(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    bench::prepareProcess();
    bench::GameWindow window;
    renderer = window.renderer();
    // The paced screens would otherwise sleep out every frame.
    FramePacer::setEnabled(false);

    // Medians of several runs by default: single runs on a shared machine
    // wander by a tenth or more. Interleaving the runs of all benchmarks at
    // random spreads a change of the machine's load over every figure alike,
    // so the ratios of one run stay comparable.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=7";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_display_aggregates_only=true";
    if (!hasFlag(argc, argv, "--benchmark_repetitions")) {
        args.push_back(repetitions.data());
    }
    if (!hasFlag(argc, argv, "--benchmark_enable_random_interleaving")) {
        args.push_back(interleave.data());
    }
    if (!hasFlag(argc, argv, "--benchmark_display_aggregates_only") &&
        !hasFlag(argc, argv, "--benchmark_report_aggregates_only")) {
        args.push_back(aggregates.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }

    ownBackgrounds[0] = bench::makeOwnBackground(false);
    ownBackgrounds[1] = bench::makeOwnBackground(true);
    registerAll();
    std::printf("Video driver: %s; renderer: software; SDL %d.%d.%d\n", SDL_GetCurrentVideoDriver(),
                SDL_MAJOR_VERSION, SDL_MINOR_VERSION, SDL_PATCHLEVEL);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter.medians);
    printArt();
    for (const bench::OwnBackground& own : ownBackgrounds) {
        std::printf("  a player's background: %zu bytes (%s)\n", own.bytes.size(),
                    &own == &ownBackgrounds[0] ? "RGB" : "RGBA");
        std::error_code error;
        std::filesystem::remove_all(own.folder, error);
    }
    benchmark::Shutdown();
    return 0;
}
