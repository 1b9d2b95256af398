#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "player/VlcConnectionManager.h"
#include "plugin/players/VlcAnswer.h"

// What the outcome of a VLC request tells the user about the connection, as the
// message that the settings page shows beside the state text. The message is sent
// with sendToPropertyInspector, with the event name as its action identifier too:
//
//     connection->SendToPropertyInspector(kConnectionDiagnosisEvent, context,
//         connectionDiagnosis(success, response, client.host(), client.port()));
//
// gives {"event":"com.brisko.vlc.rpc.diagnosis","case":"passwordRefused",
// "host":"127.0.0.1","port":"8080"}. The cases are "ok", "unreachable" (nothing
// answers at host and port), "nameNotFound" (the host's name does not resolve),
// "passwordRefused", "noPassword" (VLC's web interface has no password set), "notVlc"
// (something answers, but not as VLC does), "otherVersion" (a VLC whose web interface is not
// VLC 3's: its status names another "apiversion" than 3, which the message carries as
// "apiversion"), and two settings that were never sent: "hostInvalid" (no name or address)
// and "passwordTooLong". Whenever the status names VLC's version, the message carries it as
// "version" ("3.0.24 Vetinari"), for the status line.
extern const char* const kConnectionDiagnosisEvent;

// inSuccess and inResponse are a VLC request's result and its status document or
// error report; inHost and inPort are the address the request went to.
nlohmann::json connectionDiagnosis(bool inSuccess, const nlohmann::json& inResponse, const std::string& inHost,
                                   const std::string& inPort);
// The same, typed: inFailure is the failed request's report, nullptr for a success.
nlohmann::json connectionDiagnosis(const VlcConnectionManager::Failure* inFailure, const std::string& inHost,
                                   const std::string& inPort);
// The same from an answer: its status tells VLC's version.
nlohmann::json connectionDiagnosis(const VlcAnswer& inAnswer, const std::string& inHost, const std::string& inPort);
// The version of VLC's web interface that the plugin speaks: VLC 3's.
constexpr int kSpokenApiVersion = 3;
