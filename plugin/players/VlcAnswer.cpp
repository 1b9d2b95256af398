/*
 * Turns a request's JSON outcome into a typed status or failure.
 */
#include "plugin/players/VlcAnswer.h"

#include "player/VlcStatusReader.h"

VlcAnswer VlcAnswer::of(bool inSuccess, const nlohmann::json& inResponse)
{
	VlcAnswer answer;
	answer.success = inSuccess;
	if (inSuccess)
		answer.status = VlcStatus(VlcStatusReader::Select(inResponse));
	else
		answer.failure = VlcConnectionManager::Failure::fromReport(inResponse);
	return answer;
}

bool VlcAnswer::passwordRefused() const
{
	// Success is tested first, as a successful answer keeps a default failure that means nothing.
	return !success && (failure.reason == VlcErrorReason::kUnauthorized || failure.reason == VlcErrorReason::kPasswordNotSet);
}
