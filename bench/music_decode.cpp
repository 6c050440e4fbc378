// The music's cost to the mixer: the game starts as init_sdl starts it (the
// mixer opened, ./medias/music.mp3 loaded and looping), then the mixer's
// audio callback is called here, buffer after buffer, for a fixed length of
// music, as the audio thread would call it on the handheld. Under callgrind
// (run it through bench/music_decode.sh) collection is on only around those
// calls, so the count is the same on every run and every machine load.
//   music_decode SECONDS
// Prints the seconds of music mixed, the buffers, and the loudness of what
// came out (RMS of the samples, 0 to 32767), which shows the music was
// decoded and not silence.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <valgrind/callgrind.h>

#include "quovix.h"

namespace {

// What the mixer asked the audio library for: its callback and the buffer
// it fills. No audio device is opened and no audio thread runs.
SDL_AudioSpec opened;
bool audio_open = false;

} // namespace

// Stands in for the audio library's SDL_OpenAudio: the program's own
// definition is the one the mixer's library binds to.
extern "C" int SDL_OpenAudio(SDL_AudioSpec *desired, SDL_AudioSpec *obtained)
{
    opened = *desired;
    const int bytes_per_sample = (desired->format & 0xFF) / 8;
    opened.size = static_cast<Uint32>(desired->samples * desired->channels * bytes_per_sample);
    opened.silence = 0;
    if (obtained != nullptr)
        *obtained = opened;
    audio_open = true;
    return 0;
}

int main(int argc, char *argv[])
{
    if (argc != 2 || atof(argv[1]) <= 0) {
        fprintf(stderr, "usage: music_decode SECONDS   (from a directory holding medias/music.mp3)\n");
        return 2;
    }
    if (!RUNNING_ON_VALGRIND)
        fprintf(stderr, "music_decode: not under callgrind, nothing is counted "
                        "(run bench/music_decode.sh)\n");
    const double seconds = atof(argv[1]);

    Game game;
    Ball ball;
    Racket left, right;
    init_sdl(&game, &ball, &left, &right);
    if (!audio_open || game.music == nullptr || opened.callback == nullptr) {
        fprintf(stderr, "music_decode: the music did not start: %s\n", Mix_GetError());
        return 1;
    }

    const int frame_bytes = opened.channels * (opened.format & 0xFF) / 8;
    const long buffers =
        static_cast<long>(std::ceil(seconds * opened.freq * frame_bytes / opened.size));
    std::vector<Uint8> buffer(opened.size);
    double sum_of_squares = 0;
    long samples = 0;
    for (long n = 0; n < buffers; n++) {
        // The audio library hands the callback a buffer of silence.
        std::fill(buffer.begin(), buffer.end(), opened.silence);
        CALLGRIND_TOGGLE_COLLECT;
        opened.callback(opened.userdata, buffer.data(), static_cast<int>(opened.size));
        CALLGRIND_TOGGLE_COLLECT;
        const Sint16 *pcm = reinterpret_cast<const Sint16 *>(buffer.data());
        for (size_t i = 0; i < buffer.size() / 2; i++)
            sum_of_squares += static_cast<double>(pcm[i]) * pcm[i];
        samples += static_cast<long>(buffer.size() / 2);
    }
    CALLGRIND_DUMP_STATS_AT("music");

    printf("seconds\t%.2f\nbuffers\t%ld\nrms\t%.0f\n",
           static_cast<double>(buffers) * opened.size / frame_bytes / opened.freq, buffers,
           std::sqrt(sum_of_squares / static_cast<double>(samples)));
    Terminate_and_free(&game);
    return 0;
}
