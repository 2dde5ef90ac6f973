#pragma once
// Rounds of a project's work and its reference's run in turn, for the benches
// that print their own lines.
#include <vector>

namespace velmora::bench {

struct RoundTimes {
    std::vector<double> ours, theirs, ratios; // milliseconds; ours / theirs a round
};

// `rounds` rounds, each running both sides, the order alternating round by round.
// Each side returns its time in milliseconds; the reference a negative one when it
// did not run, and that round then has no reference time and no ratio.
template <typename Ours, typename Theirs>
RoundTimes timeInTurn(int rounds, Ours &&ours, Theirs &&theirs)
{
    RoundTimes times;
    for (int r = 0; r < rounds; ++r) {
        double t[2] = {0, -1};
        for (int k = 0; k < 2; ++k) {
            const int which = (r + k) % 2;
            t[which] = which == 0 ? ours() : theirs();
        }
        times.ours.push_back(t[0]);
        if (t[1] >= 0) {
            times.theirs.push_back(t[1]);
            times.ratios.push_back(t[0] / t[1]);
        }
    }
    return times;
}

} // namespace velmora::bench
