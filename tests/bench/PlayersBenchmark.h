#pragma once

#include <vector>

// The plugin executable driving several fake VLCs at once, 8 keys each: its CPU time a poll
// cycle beside the players' count times one player's, its peak memory, and the press round trip
// of one player's key with every player answering, with one player that never answers and with
// every other player never answering.
//
//     runPlayersBenchmark({1, 4, 16}, 4, 20);  // prints one report; false when the set-up failed
bool runPlayersBenchmark(const std::vector<int>& inPlayers, int inCycles, int inPresses);

// The plugin executable with eight keys of one fake VLC, then with a playlist item key beside them,
// the fake VLC's playlist holding 10,000 items: the CPU time a poll cycle of each, the cycle that
// reads the playlist, and the peak memory.
//
//     runPlaylistBenchmark(4);  // prints one report; false when the set-up failed
bool runPlaylistBenchmark(int inCycles);
