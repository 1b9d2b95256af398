/*
 * Turns the outcome of a VLC request into the JSON message for the settings page. The overloads
 * meet in the one that takes a Failure pointer, where null means success and a failure's reason is
 * looked up in a table. The overload for a VlcAnswer then adds what a successful status says of
 * VLC's version.
 */
#include "plugin/players/ConnectionDiagnosis.h"

#include "player/VlcConnectionManager.h"

const char* const kConnectionDiagnosisEvent = "com.brisko.vlc.rpc.diagnosis";

namespace
{
struct ReasonCase
{
	const char* reason;
	const char* diagnosis;
};

// The error report's reason, as the user has to act on it.
const ReasonCase kReasonCases[] = {
	{VlcErrorReason::kUnreachable, "unreachable"},
	{VlcErrorReason::kNameNotFound, "nameNotFound"},
	{VlcErrorReason::kInvalidHost, "hostInvalid"},
	{VlcErrorReason::kPasswordTooLong, "passwordTooLong"},
	{VlcErrorReason::kUnauthorized, "passwordRefused"},
	{VlcErrorReason::kPasswordNotSet, "noPassword"},
	{VlcErrorReason::kNoHttpAnswer, "notVlc"},
	{VlcErrorReason::kHttpStatus, "notVlc"},
	{VlcErrorReason::kNotJson, "notVlc"},
};

// A report without a known reason says only that VLC could not be reached.
const char* diagnosisOfFailure(const VlcConnectionManager::Failure& inFailure)
{
	// Several reasons may share one case: a refused HTTP status and a body that is not JSON both
	// give "notVlc".
	for (const ReasonCase& entry : kReasonCases)
	{
		if (inFailure.reason == entry.reason)
			return entry.diagnosis;
	}
	return "unreachable";
}
}

nlohmann::json connectionDiagnosis(bool inSuccess, const nlohmann::json& inResponse, const std::string& inHost,
                                   const std::string& inPort)
{
	const VlcConnectionManager::Failure failure = VlcConnectionManager::Failure::fromReport(inResponse);
	// The pointer to the local report is used only during this call; on success the report is
	// ignored.
	return connectionDiagnosis(inSuccess ? nullptr : &failure, inHost, inPort);
}

nlohmann::json connectionDiagnosis(const VlcConnectionManager::Failure* inFailure, const std::string& inHost,
                                   const std::string& inPort)
{
	return {{"event", kConnectionDiagnosisEvent},
	        {"case", inFailure == nullptr ? "ok" : diagnosisOfFailure(*inFailure)},
	        {"host", inHost},
	        {"port", inPort}};
}

// A status without an "apiversion" says nothing of its version, and is taken as VLC 3's.
nlohmann::json connectionDiagnosis(const VlcAnswer& inAnswer, const std::string& inHost, const std::string& inPort)
{
	nlohmann::json diagnosis = connectionDiagnosis(inAnswer.success ? nullptr : &inAnswer.failure, inHost, inPort);
	// A failed answer's status is not read, so its message carries no version.
	if (!inAnswer.success)
		return diagnosis;
	const int api = inAnswer.status.apiVersion();
	// An "apiversion" of 4 gives "otherVersion" and is passed on, while 3 or 0 leaves the case at
	// "ok".
	if (api != 0 && api != kSpokenApiVersion)
	{
		diagnosis["case"] = "otherVersion";
		diagnosis["apiversion"] = api;
	}
	if (!inAnswer.status.version().empty())
		diagnosis["version"] = inAnswer.status.version();
	return diagnosis;
}
