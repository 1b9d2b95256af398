#include "StatusWait.h"

#include <thread>

#include <nlohmann/json.hpp>

#include "player/VlcConnectionManager.h"

VlcStatus waitForStatus(const VlcConnectionManager& inClient, const std::function<bool(const VlcStatus&)>& inWanted,
                        std::chrono::milliseconds inTimeLimit)
{
	const auto deadline = std::chrono::steady_clock::now() + inTimeLimit;
	VlcStatus status;
	do
	{
		nlohmann::json document;
		if (inClient.getStatus(document))
			status = VlcStatus(document);
		if (inWanted(status))
			break;
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	} while (std::chrono::steady_clock::now() < deadline);
	return status;
}
