#pragma once

#include <nlohmann/json.hpp>

#include "player/VlcConnectionManager.h"
#include "player/VlcStatus.h"

// A VLC request's outcome, typed: the status it brought, or its failure.
//
//     VlcAnswer answer;
//     answer.success = vlc.readStatus(answer.status, answer.failure);
//     const VlcAnswer pressed = VlcAnswer::of(vlc.sendPause(result), result);
struct VlcAnswer
{
	bool success = false;
	VlcStatus status;                        // when it succeeded
	VlcConnectionManager::Failure failure;  // when it failed

	// A JSON-filling operation's outcome: its result and the document it left.
	static VlcAnswer of(bool inSuccess, const nlohmann::json& inResponse);
	// A failure whose reason is a refused password, or a VLC that has none set.
	bool passwordRefused() const;
};
