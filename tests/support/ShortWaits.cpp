#include "ShortWaits.h"

PlayerQueue::Pauser ShortWaits::instantPause()
{
	return [](std::unique_lock<std::mutex>&, std::condition_variable&, PlayerQueue::Clock::duration,
	          const std::function<bool()>& inStop) { return inStop(); };
}

VlcStreamDeckPlugin::Waits ShortWaits::instant()
{
	VlcStreamDeckPlugin::Waits waits;
	waits.pause = instantPause();
	return waits;
}

VlcStreamDeckPlugin::Waits ShortWaits::forVlcThatHangs()
{
	VlcStreamDeckPlugin::Waits waits = instant();
	waits.exchangeTimeLimit = kExchangeTimeLimit;
	return waits;
}
