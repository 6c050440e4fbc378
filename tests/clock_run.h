// Clock mode left running for a long stretch of simulated local time: the
// real match loop (launch_game, every frame drawn) under the seam's fake
// clock, watched from the screen flips. Shared by the short runs of
// test_clock and the day-long runs of test_clock_day.
//
// Per frame the watch compares the scores the records hold (the ones the
// frame was drawn from) with the local time of the flip; once a second it
// also reads the shown score line's pixels back and compares them with the
// digits drawn from the font, so that what is compared is what is shown.
// A change of the shown scores is a missed ball: the serve draws its frame
// before it withdraws the orders to miss, so the missing racket's order can
// still be read at that frame.
#ifndef QUOVIX_CLOCK_RUN_H
#define QUOVIX_CLOCK_RUN_H

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"

struct ClockFigures {
    // Every frame shown, against the local time of its flip.
    long frames = 0;
    long frames_on_time = 0;
    long frames_behind = 0;     // one minute behind the local time
    long frames_ahead = 0;      // one minute ahead of it
    long frames_off = 0;        // anything else
    long longest_behind_ms = 0; // the longest a turned minute waited to be shown
    long longest_ahead_ms = 0;  // the longest a minute was shown before it turned
    long minutes_late = 0;      // minute turns followed by at least one frame behind
    long minutes_early = 0;     // minute turns preceded by at least one frame ahead

    // Every second of the run, by the screen shown at its start.
    long seconds = 0;
    long seconds_on_time = 0;
    long longest_off_run_s = 0;
    long pixel_checks = 0;
    long pixel_faults = 0; // shown digits that differ from the records' scores

    // The points.
    long minute_turns = 0;    // local minute turns from the start to the end
    long misses = 0;
    long left_misses = 0;     // each a minute
    long right_misses = 0;    // each an hour
    long unordered_misses = 0;
    long wrong_points = 0;    // a score change that is not one point of the clock
    long returns = 0;
    long returns_untouched = 0; // returned by a racket the ball did not touch
    long widest_gap = 0;        // rows between such a ball and its racket

    int end_hour = -1, end_minute = -1;        // the scores at the end
    int local_end_hour = -1, local_end_minute = -1;
    double real_seconds = 0;
    std::string first_fault;
};

namespace clock_run {

constexpr long MINUTES_PER_DAY = 24 * 60;

inline long minute_of_day(long long local_ms)
{
    return static_cast<long>((local_ms / 60000) % MINUTES_PER_DAY);
}

inline std::string hhmm(long minute)
{
    std::ostringstream out;
    out.fill('0');
    out.width(2);
    out << minute / 60 << ":";
    out.width(2);
    out << minute % 60;
    return out.str();
}

// The rows and columns of the score line that are compared: wider and
// taller than any two digits, clear of the rackets.
constexpr int REGION_X0 = 40, REGION_X1 = 280, REGION_Y0 = 0, REGION_Y1 = 48;

// The score line as it should look for these scores in this skin: the
// background with the two numbers drawn from the font, nothing else.
class ScoreLines {
public:
    explicit ScoreLines(int skin) : look_(skin_look(skin)) {}
    const std::vector<Uint16> &of(long minute)
    {
        auto found = lines_.find(minute);
        if (found != lines_.end())
            return found->second;
        Canvas canvas;
        canvas.draw(media_picture(look_.background), 0, 0);
        const int hour_digits = static_cast<int>(minute / 60) % 24;
        const int minute_digits = static_cast<int>(minute % 60);
        const char hh[] = {static_cast<char>('0' + hour_digits / 10),
                           static_cast<char>('0' + hour_digits % 10), '\0'};
        const char mm[] = {static_cast<char>('0' + minute_digits / 10),
                           static_cast<char>('0' + minute_digits % 10), '\0'};
        auto hour = text_picture(MATCH_FONT_PT, hh, look_.text);
        canvas.draw(hour.get(), 140 - hour->w, 0);
        canvas.draw(text_picture(MATCH_FONT_PT, mm, look_.text).get(), 180, 0);
        Frame frame = canvas.frame();
        std::vector<Uint16> &line = lines_[minute];
        for (int y = REGION_Y0; y < REGION_Y1; y++)
            for (int x = REGION_X0; x < REGION_X1; x++)
                line.push_back(frame.raw(x, y));
        return line;
    }

private:
    const SkinLook &look_;
    std::map<long, std::vector<Uint16>> lines_;
};

// Whether the screen's score line matches, leaving out the ball's pixels.
inline bool score_line_shown(SDL_Surface *screen, const std::vector<Uint16> &line,
                             const Ball &ball)
{
    bool same = true;
    SDL_LockSurface(screen);
    size_t i = 0;
    for (int y = REGION_Y0; y < REGION_Y1 && same; y++) {
        const Uint16 *row = reinterpret_cast<const Uint16 *>(
            static_cast<const Uint8 *>(screen->pixels) + y * screen->pitch);
        for (int x = REGION_X0; x < REGION_X1; x++, i++) {
            bool under_ball = x >= ball.x && x < ball.x + ball.image->w && y >= ball.y &&
                              y < ball.y + ball.image->h;
            if (!under_ball && row[x] != line[i]) {
                same = false;
                break;
            }
        }
    }
    SDL_UnlockSurface(screen);
    return same;
}

} // namespace clock_run

// Runs a Clock-mode match from the local time hour:minute:second for
// run_ms of simulated time, with the given skin and random seed, and returns
// what it saw. The match ends by the seam's deadline (a quit request).
inline ClockFigures run_clock(int hour, int minute, int second, Uint32 run_ms,
                              int skin = SKIN_BASIC, unsigned seed = 1,
                              Uint32 ms_into_second = 0)
{
    using namespace clock_run;
    ClockFigures f;
    Records &r = started_game();
    seam.now_ms = 1000;
    seam_set_local_time(hour, minute, second);
    seam.now_ms += ms_into_second;
    const Uint32 start_ms = seam.now_ms;
    seam.deadline_ms = start_ms + run_ms;
    const long long epoch_ms = static_cast<long long>(seam.epoch) * 1000;
    const long long local_start = epoch_ms + start_ms;
    const long long local_end = epoch_ms + seam.deadline_ms;

    ScoreLines lines(skin);
    bool first = true;
    long prev_shown = 0;
    int prev_ball_x = 0;
    int prev_hits = 0;
    long long prev_second = local_start / 1000 - 1;
    long off_run = 0;
    long late_minute = -1, early_minute = -1;

    auto fault = [&f](const std::string &what) {
        if (f.first_fault.empty())
            f.first_fault = what;
    };
    auto count_second = [&](bool on_time) {
        f.seconds++;
        if (on_time) {
            f.seconds_on_time++;
            off_run = 0;
        } else {
            off_run++;
            f.longest_off_run_s = std::max(f.longest_off_run_s, off_run);
        }
    };

    seam.on_flip = [&](SDL_Surface *screen) {
        const long long local_ms = epoch_ms + seam.now_ms;
        const long local_minute = minute_of_day(local_ms);
        const long shown = r.left.score * 60L + r.right.score;
        const bool in_range =
            r.left.score >= 0 && r.left.score < 24 && r.right.score >= 0 && r.right.score < 60;

        f.frames++;
        const long ahead = ((shown - local_minute) % MINUTES_PER_DAY + MINUTES_PER_DAY) %
                           MINUTES_PER_DAY;
        const long into_minute = static_cast<long>(local_ms % 60000);
        const long minute_index = static_cast<long>(local_ms / 60000);
        if (!in_range) {
            f.frames_off++;
            fault("scores " + std::to_string(r.left.score) + ":" +
                  std::to_string(r.right.score) + " out of range");
        } else if (ahead == 0) {
            f.frames_on_time++;
        } else if (ahead == MINUTES_PER_DAY - 1) {
            f.frames_behind++;
            f.longest_behind_ms = std::max(f.longest_behind_ms, into_minute);
            if (late_minute != minute_index) {
                late_minute = minute_index;
                f.minutes_late++;
            }
        } else if (ahead == 1) {
            f.frames_ahead++;
            f.longest_ahead_ms = std::max(f.longest_ahead_ms, 60000 - into_minute);
            if (early_minute != minute_index) {
                early_minute = minute_index;
                f.minutes_early++;
            }
        } else {
            f.frames_off++;
            fault(hhmm(shown) + " shown at " + hhmm(local_minute));
        }

        // A change of the shown scores: a missed ball, this is its serve.
        if (!first && shown != prev_shown) {
            f.misses++;
            const bool left_missed = prev_ball_x < SCREEN_W / 2;
            const Racket &missing = left_missed ? r.left : r.right;
            if (left_missed)
                f.left_misses++;
            else
                f.right_misses++;
            if (missing.must_miss != 1) {
                f.unordered_misses++;
                fault(std::string(left_missed ? "left" : "right") + " missed unordered at " +
                      hhmm(local_minute));
            }
            const long prev_hour = prev_shown / 60, prev_min = prev_shown % 60;
            const long point = left_missed
                                   ? (prev_min == 59 ? ((prev_hour + 1) % 24) * 60
                                                     : prev_shown + 1)
                                   : ((prev_hour + 1) % 24) * 60;
            if (shown != point) {
                f.wrong_points++;
                fault(hhmm(prev_shown) + " became " + hhmm(shown));
            }
        }

        // A return: the rackets and the ball stand where the rebound rule
        // saw them.
        if (!first && r.game.hits == prev_hits + 1) {
            f.returns++;
            const Racket &back = r.ball.dir_x == 1 ? r.left : r.right;
            const long gap = std::max(back.y - (r.ball.y + r.ball.image->h),
                                      r.ball.y - (back.y + back.image->h));
            if (gap > 0) {
                f.returns_untouched++;
                f.widest_gap = std::max(f.widest_gap, gap);
            }
        }

        // The seconds since the last frame: those that began with no new
        // frame showed the previous one; this second begins with this one.
        const long long second_index = local_ms / 1000;
        if (second_index != prev_second) {
            for (long long s = prev_second + 1; s < second_index; s++)
                count_second(prev_shown == minute_of_day(s * 1000));
            const bool on_time = in_range && ahead == 0;
            count_second(on_time);
            if (in_range) {
                f.pixel_checks++;
                if (!score_line_shown(screen, lines.of(shown), r.ball)) {
                    f.pixel_faults++;
                    fault("the score line does not show " + hhmm(shown));
                }
            }
            prev_second = second_index;
        }

        first = false;
        prev_shown = shown;
        prev_ball_x = r.ball.x;
        prev_hits = r.game.hits;
    };

    r.game.mode = MODE_CLOCK;
    r.game.skin = skin;
    seed_random(seed);
    const auto began = std::chrono::steady_clock::now();
    launch_game(&r.game, &r.ball, &r.left, &r.right);
    f.real_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    seam.on_flip = nullptr;

    // The seconds after the last frame up to the end showed the last frame.
    for (long long s = prev_second + 1; s < local_end / 1000; s++)
        count_second(prev_shown == minute_of_day(s * 1000));
    f.minute_turns = static_cast<long>(local_end / 60000 - local_start / 60000);
    f.end_hour = r.left.score;
    f.end_minute = r.right.score;
    f.local_end_hour = static_cast<int>(minute_of_day(local_end) / 60);
    f.local_end_minute = static_cast<int>(minute_of_day(local_end) % 60);
    return f;
}

inline std::string describe(const ClockFigures &f)
{
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(4);
    out << "frames " << f.frames << ": on time " << f.frames_on_time << ", behind "
        << f.frames_behind << " (longest " << f.longest_behind_ms << " ms after the turn, "
        << f.minutes_late << " minutes), ahead " << f.frames_ahead << " (longest "
        << f.longest_ahead_ms << " ms before the turn, " << f.minutes_early
        << " minutes), off " << f.frames_off << "\n"
        << "seconds " << f.seconds << ": on time " << f.seconds_on_time << " ("
        << 100.0 * static_cast<double>(f.seconds_on_time) /
               static_cast<double>(std::max(1L, f.seconds))
        << " %), longest run off " << f.longest_off_run_s << " s; pixel checks "
        << f.pixel_checks << ", faults " << f.pixel_faults << "\n"
        << "minute turns " << f.minute_turns << ", misses " << f.misses << " (left "
        << f.left_misses << ", right " << f.right_misses << "), unordered "
        << f.unordered_misses << ", wrong points " << f.wrong_points << "; returns "
        << f.returns << ", " << f.returns_untouched << " of them untouched (gap up to "
        << f.widest_gap << " rows)\n"
        << "end: scores " << f.end_hour << ":" << f.end_minute << ", local "
        << f.local_end_hour << ":" << f.local_end_minute;
    out.precision(2);
    out << "; real time " << f.real_seconds << " s";
    if (!f.first_fault.empty())
        out << "\nfirst fault: " << f.first_fault;
    return out.str();
}

#endif
