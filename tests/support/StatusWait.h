#pragma once

#include <chrono>
#include <functional>

#include "player/VlcStatus.h"

class VlcConnectionManager;

// Waits for VLC to show a wanted state. VLC's answer to a command may still show the state
// from before it, so this asks every 100 ms until the status shows what the test waits for, or
// the time is up, and returns the last status seen (the defaults when none came). The first
// request comes 100 ms after the call, as the plugin's first poll after a command does: VLC 3.0
// has been seen to crash of a status read in the first moments after a command that moves it to
// another item (tests/bench/VlcStress.cpp).
//
//     send(&VlcConnectionManager::sendPause);
//     EXPECT_EQ(waitForStatus(client, [](const VlcStatus& s) { return s.playState() == Paused; }).playState(), Paused);
VlcStatus waitForStatus(const VlcConnectionManager& inClient, const std::function<bool(const VlcStatus&)>& inWanted,
                        std::chrono::milliseconds inTimeLimit = std::chrono::seconds(5));
