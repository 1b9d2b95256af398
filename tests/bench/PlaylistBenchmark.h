#pragma once

// The plugin executable with eight keys of one fake VLC, then the same with a playlist item key
// beside them while the fake VLC's playlist holds 10,000 items: the CPU time a poll cycle of
// each, the cycle that reads the playlist, and the peak memory.
//
//     runPlaylistBenchmark(4);  // prints one report; false when the set-up failed
bool runPlaylistBenchmark(int inCycles);
