#include "StatusWait.h"

#include <thread>

#include <nlohmann/json.hpp>

#include "player/VlcConnectionManager.h"

VlcStatus waitForStatus(const VlcConnectionManager& inClient, const std::function<bool(const VlcStatus&)>& inWanted,
                        std::chrono::milliseconds inTimeLimit)
{
	constexpr std::chrono::milliseconds kPause{100};
	const auto deadline = std::chrono::steady_clock::now() + inTimeLimit;
	VlcStatus status;
	do
	{
		std::this_thread::sleep_for(kPause);
		nlohmann::json document;
		if (inClient.getStatus(document))
			status = VlcStatus(document);
		if (inWanted(status))
			break;
	} while (std::chrono::steady_clock::now() < deadline);
	return status;
}
