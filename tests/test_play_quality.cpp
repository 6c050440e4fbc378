// How well the computer plays "1 player": over 1,000 serves, against a left
// racket held still at the centre and against one that always returns the
// ball, how often the computer returns it, who misses, and how long the
// rallies last. A figure to know, not a target: the test prints it and
// checks only what must hold whatever the figure (the perfect player never
// misses, the computer can be beaten, every serve ends in a miss).
//
// The match's own per-frame rules run as the match loop runs them (clock
// rules, computer player, mirroring, movement with rebounds, points and
// serves); the end-of-match check and the drawing, which change nothing in
// the play, are left out so that the scores may pass 10 and a thousand
// serves take a moment.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fixture.h"

namespace {

enum class Left { still, perfect };

struct Quality {
    long serves = 0;
    long left_misses = 0;
    long right_misses = 0;
    long computer_returns = 0;
    long player_returns = 0;
    std::vector<long> rallies; // hits in each rally
};

Quality play(Left left_play, long serves, unsigned seed)
{
    seed_random(seed);
    Records &r = match_in(MODE_ONE_PLAYER, SKIN_BASIC);
    Quality q;
    const int centre = SCREEN_H / 2 - RACKET_H / 2;
    r.left.y = centre;
    long frames = 0;
    while (q.serves < serves && frames++ < 50000000) {
        if (left_play == Left::perfect) {
            // Centred on the ball's row, wherever that is.
            r.left.y = std::clamp(r.ball.y + r.ball.image->h / 2 - RACKET_H / 2, 0,
                                  SCREEN_H - RACKET_H);
        }
        const int hits = r.game.hits;
        const int dir_x = r.ball.dir_x;
        const int left_score = r.left.score, right_score = r.right.score;

        run_frame_rules(&r.game, &r.ball, &r.left, &r.right);

        if (r.left.score != left_score || r.right.score != right_score) {
            q.serves++;
            q.rallies.push_back(hits);
            if (r.right.score != right_score)
                q.left_misses++;
            else
                q.right_misses++;
        } else if (r.game.hits == hits + 1) {
            if (dir_x == 1)
                q.computer_returns++;
            else
                q.player_returns++;
        }
    }
    return q;
}

void report(const char *name, const Quality &q)
{
    std::vector<long> sorted = q.rallies;
    std::sort(sorted.begin(), sorted.end());
    long total = 0;
    for (long hits : sorted)
        total += hits;
    const long chances = q.computer_returns + q.right_misses;
    printf("1 player, left racket %s, %ld serves: the computer returned %ld of %ld balls "
           "(%.1f %%); rallies ended by the left racket %ld times, by the computer %ld times; "
           "hits per rally: average %.2f, median %ld, longest %ld\n",
           name, q.serves, q.computer_returns, chances,
           chances > 0 ? 100.0 * static_cast<double>(q.computer_returns) /
                             static_cast<double>(chances)
                       : 0.0,
           q.left_misses, q.right_misses,
           sorted.empty() ? 0.0 : static_cast<double>(total) / static_cast<double>(sorted.size()),
           sorted.empty() ? 0L : sorted[sorted.size() / 2], sorted.empty() ? 0L : sorted.back());
}

constexpr long SERVES = 1000;

TEST_F(SeamTest, ComputerAgainstAStillRacket)
{
    const Quality q = play(Left::still, SERVES, 1);
    report("held still at the centre", q);
    ASSERT_EQ(q.serves, SERVES);
    EXPECT_EQ(q.left_misses + q.right_misses, SERVES);
    EXPECT_GT(q.left_misses, 0);
    // Every rally's hits are the two rackets' returns.
    long hits = 0;
    for (long h : q.rallies)
        hits += h;
    EXPECT_EQ(hits, q.computer_returns + q.player_returns);
}

TEST_F(SeamTest, ComputerAgainstAPerfectRacket)
{
    const Quality q = play(Left::perfect, SERVES, 1);
    report("following the ball perfectly", q);
    ASSERT_EQ(q.serves, SERVES);
    EXPECT_EQ(q.left_misses, 0);
    EXPECT_EQ(q.right_misses, SERVES) << "the computer must be beatable";
    long hits = 0;
    for (long h : q.rallies)
        hits += h;
    EXPECT_EQ(hits, q.computer_returns + q.player_returns);
}

} // namespace
