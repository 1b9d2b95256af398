#pragma once

#include <chrono>

#include "plugin/players/PlayerQueue.h"
#include "plugin/VlcStreamDeckPlugin.h"

// The plugin's waits for VLC made short for a test, so that no test waits out the plugin's
// real seconds: the follow-up polls' pauses pass at once (unless a request waits, which then
// goes first, as it would during a real pause), and, where a test asks for it, an exchange
// that VLC holds fails after kExchangeTimeLimit.
//
//     VlcStreamDeckPlugin::Waits waits = ShortWaits::forVlcThatHangs();
//     waits.maxRequestWait = ShortWaits::kMaxRequestWait;  // presses held behind one are dropped
//     VlcStreamDeckPlugin plugin(std::nullopt, 7000, OfflineImages(), &std::chrono::steady_clock::now, waits);
namespace ShortWaits
{
// Long enough for a burst of events to be handled while VLC holds a request, even under a
// sanitizer; kMaxRequestWait is shorter, so that what waits behind the held request is dropped.
constexpr std::chrono::milliseconds kExchangeTimeLimit{300};
constexpr std::chrono::milliseconds kMaxRequestWait{100};

// A pauser that lets a pause pass at once.
PlayerQueue::Pauser instantPause();
// Instant pauses; the plugin's own time limit and request wait.
VlcStreamDeckPlugin::Waits instant();
// Instant pauses and kExchangeTimeLimit; the plugin's own request wait.
VlcStreamDeckPlugin::Waits forVlcThatHangs();
}
