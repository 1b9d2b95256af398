#include "player/VlcConnectionManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include <boost/asio/ip/address.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "common/Base64.h"
#include "common/EPLJSONParser.h"
#include "player/DecimalText.h"
#include "player/VlcAspectRatios.h"
#include "player/LooseHttpAnswer.h"
#include "player/VlcHost.h"
#include "player/VlcMrl.h"
#include "player/VlcNameResolver.h"
#include "player/VlcSocket.h"
#include "player/VlcStatusReader.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using nlohmann::json;

namespace
{
constexpr std::size_t kReadBufferSize = 16 * 1024;

// VLC's input holds the rate within these bounds.
constexpr double kSlowestRate = 1.0 / 32;
constexpr double kFastestRate = 32.0;

const std::string kAuthenticationFailed = "Authentication to VLC Server failed.";
const std::string kUnknownError = "Received Unknown Error from Server.";
const std::string kConnectionError = "Error connecting to VLC Server.";

// Marks VLC's own page for a web interface without a password.
const std::string kPasswordNotSetMark = "VLC_PASSWORD_NOT_SET";
// Ends VLC's own error pages. Without a password VLC 3 serves no handlers at all, so
// the status resource is "404 Not found" with such a page.
const std::string kVlcErrorPageMark = "<a href=\"http://www.videolan.org\">VideoLAN</a>";

// A step for VLC's relative commands: a literal sign makes VLC move from where it is (its
// query decoder keeps the plus sign as it is).
std::string signedStep(int inStep)
{
	return inStep < 0 ? "-" + std::to_string(-static_cast<long long>(inStep)) : "+" + std::to_string(inStep);
}

// "reason" names the failure for programs, while "message" and "logMessage" word it
// for people.
json errorReport(const std::string& inMessage, const std::string& inLogMessage, const char* inReason)
{
	return json{{"error", true}, {"message", inMessage}, {"logMessage", inLogMessage}, {"reason", inReason}};
}

json connectionErrorReport(const std::string& inDescription, const char* inReason)
{
	return errorReport(kConnectionError, "Error connecting to VLC Server: " + inDescription, inReason);
}

json unknownErrorReport(const std::string& inDescription, const char* inReason)
{
	return errorReport(kUnknownError, "Received Unknown Error from Server: " + inDescription, inReason);
}

// A playlist or cover refused unasked: the plugin's memory budget is held by other reads.
json budgetSpentReport()
{
	return unknownErrorReport("memory budget spent", VlcErrorReason::kNotSent);
}

// While its web interface has no password VLC answers 403, its notice page, or its own 404
// page for the status resource.
bool passwordNotSetIn(unsigned inStatus, const std::string& inBody)
{
	return inStatus == 403 || inBody.find(kPasswordNotSetMark) != std::string::npos ||
	       (inStatus == 404 && inBody.find(kVlcErrorPageMark) != std::string::npos);
}

// Judges the status code of a complete answer: true for a 200, else an error report.
bool judgeStatus(unsigned inStatus, const std::string& inBody, json& outResult)
{
	if (inStatus == 401)
	{
		outResult = errorReport(kAuthenticationFailed, kAuthenticationFailed, VlcErrorReason::kUnauthorized);
		return false;
	}
	if (inStatus != 200)
	{
		outResult = unknownErrorReport(std::to_string(inStatus), passwordNotSetIn(inStatus, inBody)
		                                                             ? VlcErrorReason::kPasswordNotSet
		                                                             : VlcErrorReason::kHttpStatus);
		return false;
	}
	return true;
}

// Judges a complete answer: what the reader makes of a 200 with a JSON body (the parsed
// document, the status fields, or an empty object beside what it read), else an error report.
template <typename BodyReader>
bool judgeBody(unsigned inStatus, const std::string& inBody, json& outResult, BodyReader inRead)
{
	if (!judgeStatus(inStatus, inBody, outResult))
		return false;
	if (inBody.empty())
	{
		outResult = unknownErrorReport("status 200 with an empty body", VlcErrorReason::kNotJson);
		return false;
	}
	json document;
	if (!inRead(inBody, document))
	{
		outResult = unknownErrorReport("status 200 with a body that is not JSON", passwordNotSetIn(inStatus, inBody)
		                                                                             ? VlcErrorReason::kPasswordNotSet
		                                                                             : VlcErrorReason::kNotJson);
		return false;
	}
	outResult = std::move(document);
	return true;
}

bool judgeResponse(unsigned inStatus, const std::string& inBody, json& outResult)
{
	using TextParser = bool (*)(const std::string& inText, json& outDocument);
	return judgeBody(inStatus, inBody, outResult, static_cast<TextParser>(&EPLJSONParser::Parse));
}

// One HTTP exchange on a fresh TCP connection, made synchronously on the calling thread.
// One deadline bounds all its steps: a step that has not ended by then fails as timed out.
// A failed step returns false and leaves a description of what went wrong in failure().
class Exchange
{
public:
	// Room for a whole status document, so that it arrives in a read or two rather than in
	// the networking library's smallest steps.
	Exchange(std::uint64_t inBodyLimit, std::chrono::milliseconds inTimeLimit)
		: mTimeLimit(inTimeLimit), mDeadline(std::chrono::steady_clock::now() + inTimeLimit), mSocket(mDeadline)
	{
		mBuffer.reserve(kReadBufferSize);
		mParser.body_limit(inBodyLimit);
	}

	bool connect(const std::string& inHost, const std::string& inPort, const VlcNameResolver::Lookup& inLookup)
	{
		VlcNameResolver::Endpoints endpoints;
		if (!resolve(inHost, inPort, inLookup, endpoints))
		{
			mNameNotFound = mError == net::error::host_not_found || mError == net::error::host_not_found_try_again ||
			                mError == net::error::no_data;
			return false;
		}
		mSocket.connect(endpoints, mError);
		return judge("connect", "connect: the connection");
	}

	bool send(const http::request<http::empty_body>& inRequest)
	{
		http::write(mSocket, inRequest, mError);
		return judge("", "sending the request");
	}

	// Reads the header on its own first: Beast 1.74 drops the body limit's error when the
	// header and the start of an oversized body arrive in the same read.
	bool receive()
	{
		http::read_header(mSocket, mBuffer, mParser, mError);
		if (!judge("", "waiting for the answer"))
			return false;
		http::read(mSocket, mBuffer, mParser, mError);
		return judge("", "waiting for the answer");
	}

	// Reads an answer whose header lines may end in LF alone (see LooseHttpAnswer), in chunks
	// until it is whole or the peer closes the connection.
	bool receiveLoose(std::uint64_t inBodyLimit)
	{
		std::string received;
		std::vector<char> chunk(kReadBufferSize);
		for (;;)
		{
			const std::size_t size = mSocket.read_some(net::buffer(chunk), mError);
			received.append(chunk.data(), size);
			const bool ended = mError == net::error::eof;
			unsigned status = 0;
			std::string body;
			switch (LooseHttpAnswer::parse(received, ended, inBodyLimit, status, body, mFailure))
			{
			case LooseHttpAnswer::Progress::Complete:
				mParser.get().result(status);
				mParser.get().body() = std::move(body);
				return true;
			case LooseHttpAnswer::Progress::Failed:
				return false;
			case LooseHttpAnswer::Progress::Incomplete:
				break;
			}
			if (ended)
				mError = http::error::partial_message;
			if (mError)
				return judge("", "waiting for the answer");
		}
	}

	http::response<http::string_body>& response() { return mParser.get(); }
	const std::string& failure() const { return mFailure; }
	// Whether connect failed because the host's name has no address (not a port that is no
	// service, nor a name server out of time).
	bool nameNotFound() const { return mNameNotFound; }

	void shutdown() { mSocket.shutdown(); }

private:
	// A numeric address with a numeric port needs no lookup; anything else is looked up
	// with the exchange's deadline.
	bool resolve(const std::string& inHost, const std::string& inPort, const VlcNameResolver::Lookup& inLookup,
	             VlcNameResolver::Endpoints& outEndpoints)
	{
		beast::error_code error;
		const net::ip::address address = net::ip::make_address(inHost, error);
		const unsigned short port = numericPort(inPort);
		if (!error && port != 0)
		{
			outEndpoints.emplace_back(address, port);
			return true;
		}
		mError = VlcNameResolver::resolve(inHost, inPort, mDeadline, outEndpoints, inLookup);
		if (mError == net::error::timed_out)
			mError = beast::error::timeout;
		return judge("resolve", "resolve: name resolution");
	}

	// The port as a number from 1 to 65535 written in plain decimal digits, else 0.
	static unsigned short numericPort(const std::string& inPort)
	{
		if (inPort.empty() || inPort.size() > 5 || inPort[0] == '0')
			return 0;
		unsigned long value = 0;
		for (const char digit : inPort)
		{
			if (digit < '0' || digit > '9')
				return 0;
			value = value * 10 + static_cast<unsigned long>(digit - '0');
		}
		return value <= 65535 ? static_cast<unsigned short>(value) : 0;
	}

	// Judges the step just made. The description reads like the networking library's system
	// error: the step's name, if any, then the operating system's text; an expired time limit
	// says what ran out of time.
	bool judge(const std::string& inStep, const std::string& inWhatTimesOut)
	{
		if (!mError)
			return true;
		if (mError == beast::error::timeout)
			mFailure = inWhatTimesOut + " timed out after " + limitText();
		else
			mFailure = inStep.empty() ? mError.message() : inStep + ": " + mError.message();
		return false;
	}

	// "3 seconds", or "250 milliseconds" for a limit that is not a whole number of seconds.
	std::string limitText() const
	{
		const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(mTimeLimit);
		if (seconds == mTimeLimit)
			return std::to_string(seconds.count()) + (seconds.count() == 1 ? " second" : " seconds");
		return std::to_string(mTimeLimit.count()) + (mTimeLimit.count() == 1 ? " millisecond" : " milliseconds");
	}

	std::chrono::milliseconds mTimeLimit;
	std::chrono::steady_clock::time_point mDeadline;
	VlcSocket mSocket;
	beast::flat_buffer mBuffer;
	http::response_parser<http::string_body> mParser;
	beast::error_code mError;
	std::string mFailure;
	bool mNameNotFound = false;
};

// Whether the text holds a byte that no request line or header may carry.
bool hasControlByte(const std::string& inText)
{
	return std::any_of(inText.begin(), inText.end(), [](char inByte) {
		const auto byte = static_cast<unsigned char>(inByte);
		return byte < 0x20 || byte == 0x7f;
	});
}

// Why a request with these settings is not sent, or empty when it may be: the host and the
// target go into the request's lines as they are, the password only in Base64.
json refusal(const std::string& inHost, const std::string& inPassword, const std::string& inTarget)
{
	if (!VlcHost::isValid(inHost))
		return connectionErrorReport("the host setting is not a valid host name or address, nothing was sent",
		                             VlcErrorReason::kInvalidHost);
	if (inPassword.size() > VlcConnectionManager::kMaxPasswordBytes)
		return connectionErrorReport("the password is longer than " +
		                                 std::to_string(VlcConnectionManager::kMaxPasswordBytes) +
		                                 " bytes, nothing was sent",
		                             VlcErrorReason::kPasswordTooLong);
	if (hasControlByte(inTarget))
		return unknownErrorReport("a control byte in the request's target, nothing was sent",
		                          VlcErrorReason::kNotSent);
	return json();
}
}

VlcConnectionManager::VlcConnectionManager() : VlcConnectionManager(kExchangeTimeLimit)
{
}

VlcConnectionManager::VlcConnectionManager(std::chrono::milliseconds inExchangeTimeLimit)
	: mHost("127.0.0.1"), mPort("8080"), mLookup(&VlcNameResolver::systemLookup),
	  mExchangeTimeLimit(std::max(inExchangeTimeLimit, std::chrono::milliseconds(1))), mHttpVersion(11)
{
}

VlcConnectionManager::~VlcConnectionManager() = default;

void VlcConnectionManager::setHost(const std::string& inHost)
{
	std::lock_guard<std::mutex> lock(mSettingsMutex);
	mHost = inHost;
}

void VlcConnectionManager::setPort(const std::string& inPort)
{
	std::lock_guard<std::mutex> lock(mSettingsMutex);
	mPort = inPort;
}

void VlcConnectionManager::setPassword(const std::string& inPassword)
{
	std::lock_guard<std::mutex> lock(mSettingsMutex);
	mPassword = inPassword;
}

void VlcConnectionManager::setNameLookup(VlcNameResolver::Lookup inLookup)
{
	std::lock_guard<std::mutex> lock(mSettingsMutex);
	mLookup = std::move(inLookup);
}

void VlcConnectionManager::setEndpoint(const std::string& inHost, const std::string& inPort,
                                       const std::string& inPassword)
{
	std::lock_guard<std::mutex> lock(mSettingsMutex);
	mHost = inHost;
	mPort = inPort;
	mPassword = inPassword;
}

void VlcConnectionManager::setExchangeTimeLimit(std::chrono::milliseconds inExchangeTimeLimit)
{
	std::lock_guard<std::mutex> lock(mSettingsMutex);
	mExchangeTimeLimit = std::max(inExchangeTimeLimit, std::chrono::milliseconds(1));
}

std::chrono::milliseconds VlcConnectionManager::exchangeTimeLimit() const
{
	std::lock_guard<std::mutex> lock(mSettingsMutex);
	return mExchangeTimeLimit;
}

std::string VlcConnectionManager::host() const
{
	std::lock_guard<std::mutex> lock(mSettingsMutex);
	return mHost;
}

std::string VlcConnectionManager::port() const
{
	std::lock_guard<std::mutex> lock(mSettingsMutex);
	return mPort;
}

bool VlcConnectionManager::hasPasswordSet() const
{
	std::lock_guard<std::mutex> lock(mSettingsMutex);
	return !mPassword.empty();
}

bool VlcConnectionManager::getStatus(json& outResult) const
{
	return sendGetRequest("/requests/status.json", outResult);
}

bool VlcConnectionManager::getStatusFields(json& outResult) const
{
	unsigned status = 0;
	std::string body;
	if (!exchange("/requests/status.json", kMaxBodySize, false, status, body, outResult))
		return false;
	return judgeBody(status, body, outResult, &VlcStatusReader::Read);
}

VlcConnectionManager::Failure VlcConnectionManager::Failure::fromReport(const json& inReport)
{
	const auto text = [&inReport](const char* inName) {
		const auto found = inReport.is_object() ? inReport.find(inName) : inReport.end();
		return inReport.is_object() && found != inReport.end() && found->is_string() ? found->get<std::string>()
		                                                                              : std::string();
	};
	return {text("message"), text("logMessage"), text("reason")};
}

bool VlcConnectionManager::readStatus(VlcStatus& outStatus, Failure& outFailure) const
{
	return typed(&VlcConnectionManager::getStatusFields, outStatus, outFailure);
}

bool VlcConnectionManager::typed(bool (VlcConnectionManager::*inRequest)(json&) const, VlcStatus& outStatus,
                                 Failure& outFailure) const
{
	json result;
	if (!(this->*inRequest)(result))
	{
		outFailure = Failure::fromReport(result);
		return false;
	}
	outStatus = VlcStatus(result);
	return true;
}

bool VlcConnectionManager::sendPlay(json& outResult) const
{
	return sendGetRequest("/requests/status.json?command=pl_play", outResult);
}

bool VlcConnectionManager::sendPause(json& outResult) const
{
	return sendGetRequest("/requests/status.json?command=pl_pause", outResult);
}

bool VlcConnectionManager::sendForceResume(json& outResult) const
{
	return sendGetRequest("/requests/status.json?command=pl_forceresume", outResult);
}

bool VlcConnectionManager::sendForcePause(json& outResult) const
{
	return sendGetRequest("/requests/status.json?command=pl_forcepause", outResult);
}

bool VlcConnectionManager::sendNext(json& outResult) const
{
	return sendTrackChange("pl_next", outResult);
}

bool VlcConnectionManager::sendPrevious(json& outResult) const
{
	return sendTrackChange("pl_previous", outResult);
}

bool VlcConnectionManager::sendVolumeUp(json& outResult) const
{
	// VLC reads "+10" as a step up; its query decoder keeps the plus sign as it is.
	return sendGetRequest("/requests/status.json?command=volume&val=+10", outResult);
}

bool VlcConnectionManager::sendVolumeDown(json& outResult) const
{
	return sendGetRequest("/requests/status.json?command=volume&val=-10", outResult);
}

bool VlcConnectionManager::sendVolume(int inVolume, json& outResult) const
{
	// VLC reads a value with a sign as a step, so a negative volume would lower the volume
	// instead of setting it; it is sent as 0, the lowest volume there is.
	const int volume = inVolume < 0 ? 0 : inVolume;
	return sendGetRequest("/requests/status.json?command=volume&val=" + std::to_string(volume), outResult);
}

bool VlcConnectionManager::sendVolumeStep(int inStep, json& outResult) const
{
	return sendGetRequest("/requests/status.json?command=volume&val=" + signedStep(inStep), outResult);
}

bool VlcConnectionManager::sendStop(json& outResult) const
{
	return sendGetRequest("/requests/status.json?command=pl_stop", outResult);
}

bool VlcConnectionManager::sendSeek(int inSeconds, json& outResult) const
{
	return sendGetRequest("/requests/status.json?command=seek&val=" + signedStep(inSeconds), outResult);
}

bool VlcConnectionManager::sendSeekTo(int inSeconds, json& outResult) const
{
	// Without a sign VLC takes the value as a time; a minus sign would make it a step back.
	return sendGetRequest("/requests/status.json?command=seek&val=" + std::to_string(std::max(inSeconds, 0)),
	                      outResult);
}

bool VlcConnectionManager::sendLoop(json& outResult) const
{
	return sendGetRequest("/requests/status.json?command=pl_loop", outResult);
}

bool VlcConnectionManager::sendRepeat(json& outResult) const
{
	return sendGetRequest("/requests/status.json?command=pl_repeat", outResult);
}

bool VlcConnectionManager::sendRandom(json& outResult) const
{
	return sendGetRequest("/requests/status.json?command=pl_random", outResult);
}

bool VlcConnectionManager::sendFullscreen(json& outResult) const
{
	return sendGetRequest("/requests/status.json?command=fullscreen", outResult);
}

bool VlcConnectionManager::sendRate(double inRate, json& outResult) const
{
	const double rate = std::isnan(inRate) ? 1.0 : std::clamp(inRate, kSlowestRate, kFastestRate);
	return sendGetRequest("/requests/status.json?command=rate&val=" + DecimalText::format(rate, 6), outResult);
}

bool VlcConnectionManager::sendHotkey(VlcHotkey inHotkey, json& outResult) const
{
	const std::string name = VlcHotkeys::name(inHotkey);
	if (name.empty())
	{
		outResult = unknownErrorReport("no such hotkey, nothing was sent", VlcErrorReason::kNotSent);
		return false;
	}
	return sendGetRequest("/requests/status.json?command=key&val=" + name, outResult);
}

namespace
{
const std::string kCommand = "/requests/status.json?command=";
// Runs a command as kCommand does, answering with a short listing that reads nothing of the
// player (see sendTrackChange).
const std::string kQuietCommand = "/requests/browse.json?command=";

json notSentReport(const std::string& inWhy)
{
	return unknownErrorReport(inWhy + ", nothing was sent", VlcErrorReason::kNotSent);
}
}

bool VlcConnectionManager::sendPlayMedia(const std::string& inMedia, json& outResult) const
{
	return sendOpen("in_play", inMedia, true, outResult);
}

bool VlcConnectionManager::sendEnqueueMedia(const std::string& inMedia, json& outResult) const
{
	return sendOpen("in_enqueue", inMedia, false, outResult);
}

bool VlcConnectionManager::sendOpen(const char* inCommand, const std::string& inMedia, bool inMovesOn,
                                    json& outResult) const
{
	// The MRL, percent-encoded whole, is the query's last value.
	const std::string mrl = VlcMrl::fromMedia(inMedia);
	if (mrl.empty())
	{
		outResult = notSentReport("no media to open");
		return false;
	}
	const std::string query = std::string(inCommand) + "&input=" + VlcMrl::queryValue(mrl);
	return inMovesOn ? sendTrackChange(query, outResult) : sendGetRequest(kCommand + query, outResult);
}

bool VlcConnectionManager::sendPlayItem(int inItemId, json& outResult) const
{
	if (inItemId < 0)
	{
		outResult = notSentReport("no such playlist item");
		return false;
	}
	return sendTrackChange("pl_play&id=" + std::to_string(inItemId), outResult);
}

// A command whose value is a number from 0; a negative one names nothing and is not sent.
bool VlcConnectionManager::sendNumbered(const char* inCommand, int inNumber, const char* inRefusal,
                                        json& outResult) const
{
	if (inNumber < 0)
	{
		outResult = notSentReport(inRefusal);
		return false;
	}
	return sendGetRequest(kCommand + inCommand + std::to_string(inNumber), outResult);
}

bool VlcConnectionManager::sendAudioTrack(int inTrackId, json& outResult) const
{
	return sendGetRequest(kCommand + "audio_track&val=" + std::to_string(inTrackId), outResult);
}

bool VlcConnectionManager::sendSubtitleTrack(int inTrackId, json& outResult) const
{
	return sendGetRequest(kCommand + "subtitle_track&val=" + std::to_string(inTrackId), outResult);
}

bool VlcConnectionManager::sendAddSubtitle(const std::string& inMedia, json& outResult) const
{
	// VLC 3 takes the subtitle as a local path, and makes it into an MRL itself.
	const std::string path = VlcMrl::localPath(inMedia);
	if (path.empty())
	{
		outResult = notSentReport("no local subtitle file to add");
		return false;
	}
	return sendGetRequest(kCommand + "addsubtitle&val=" + VlcMrl::queryValue(path), outResult);
}

bool VlcConnectionManager::sendClearPlaylist(json& outResult) const
{
	return sendGetRequest(kCommand + "pl_empty", outResult);
}

bool VlcConnectionManager::sendEqualizer(bool inOn, json& outResult) const
{
	return sendGetRequest(kCommand + "enableeq&val=" + (inOn ? "1" : "0"), outResult);
}

bool VlcConnectionManager::sendPreset(int inPresetId, json& outResult) const
{
	if (!VlcEqualizer::isPreset(inPresetId))
	{
		outResult = notSentReport("no such equalizer preset");
		return false;
	}
	return sendGetRequest(kCommand + "setpreset&val=" + std::to_string(inPresetId), outResult);
}

bool VlcConnectionManager::sendPreamp(double inDecibels, json& outResult) const
{
	const double decibels =
	    std::isnan(inDecibels) ? 0.0 : std::clamp(inDecibels, VlcEqualizer::kMinPreamp, VlcEqualizer::kMaxPreamp);
	return sendGetRequest(kCommand + "preamp&val=" + DecimalText::format(decibels, 1), outResult);
}

namespace
{
std::string delayValue(double inSeconds)
{
	const double limit = VlcConnectionManager::kMaxDelay;
	const double seconds = std::isfinite(inSeconds) ? std::clamp(inSeconds, -limit, limit) : 0.0;
	return DecimalText::format(seconds, 3);
}
}

bool VlcConnectionManager::sendSubtitleDelay(double inSeconds, json& outResult) const
{
	return sendGetRequest(kCommand + "subdelay&val=" + delayValue(inSeconds), outResult);
}

bool VlcConnectionManager::sendAudioDelay(double inSeconds, json& outResult) const
{
	return sendGetRequest(kCommand + "audiodelay&val=" + delayValue(inSeconds), outResult);
}

bool VlcConnectionManager::sendChapter(int inChapter, json& outResult) const
{
	return sendNumbered("chapter&val=", inChapter, "no such chapter", outResult);
}

bool VlcConnectionManager::sendTitle(int inTitle, json& outResult) const
{
	return sendNumbered("title&val=", inTitle, "no such title", outResult);
}

// The ratio is one of a fixed list: nothing of the settings reaches the query as it is.
bool VlcConnectionManager::sendAspectRatio(const std::string& inRatio, json& outResult) const
{
	if (!VlcAspectRatios::isValid(inRatio))
	{
		outResult = notSentReport("no such aspect ratio");
		return false;
	}
	return sendGetRequest(kCommand + "aspectratio&val=" + inRatio, outResult);
}

bool VlcConnectionManager::readPlaylist(VlcPlaylist& outPlaylist, Failure& outFailure) const
{
	// The answer's text as it grows, its body and the items read from it, before any of them.
	MemoryBudget::Share share = MemoryBudget::plugin().take(kPlaylistReadBytes);
	if (!share)
	{
		outFailure = Failure::fromReport(budgetSpentReport());
		return false;
	}
	unsigned status = 0;
	std::string body;
	json report;
	VlcPlaylist playlist;
	const auto read = [&playlist](const std::string& inText, json& outDocument) {
		outDocument = json::object();
		return VlcPlaylist::read(inText, playlist);
	};
	if (!exchange("/requests/playlist.json", kMaxPlaylistBodySize, false, status, body, report) ||
	    !judgeBody(status, body, report, read))
	{
		outFailure = Failure::fromReport(report);
		return false;
	}
	share.shrinkTo(playlist.bytes());
	playlist.hold(std::move(share));
	outPlaylist = std::move(playlist);
	return true;
}

bool VlcConnectionManager::getArt(std::string& outBytes, json& outResult) const
{
	return fetchArt("/art", outBytes, outResult);
}

bool VlcConnectionManager::getArtForItem(int inItemId, std::string& outBytes, json& outResult) const
{
	return fetchArt("/art?item=" + std::to_string(inItemId), outBytes, outResult);
}

bool VlcConnectionManager::fetchArt(const std::string& inTarget, std::string& outBytes, json& outResult) const
{
	outBytes.clear();
	const MemoryBudget::Share share = MemoryBudget::plugin().take(kArtFetchBytes);
	if (!share)
	{
		outResult = budgetSpentReport();
		return false;
	}
	unsigned status = 0;
	std::string body;
	if (!exchange(inTarget, kArtSizeLimit, true, status, body, outResult) || !judgeStatus(status, body, outResult))
		return false;
	if (body.empty())
	{
		outResult = unknownErrorReport("status 200 with an empty body", VlcErrorReason::kHttpStatus);
		return false;
	}
	outBytes = std::move(body);
	outResult = json::object();
	return true;
}

// VLC 3.0 (3.0.24 here) now and then dies of a segmentation fault in its web interface when it
// builds a status document in the first moments after a command that moves it to another item:
// about once in 200 to 450 such commands when it builds the command's own answer, once in 175 when
// a status request follows the command's answer at once, and never in some 2,000 when the first
// status read came 100 ms after the command (tests/bench/VlcStress.cpp). So such a command goes
// through "/requests/browse.json", which runs it as "/requests/status.json" would but answers with
// nothing read of the player, and its result is the status read just before it: what VLC's own
// answer mostly shows too, as VLC moves on a moment after it answers. The polls that follow a
// command show the item it moved to.
bool VlcConnectionManager::sendTrackChange(const std::string& inQuery, json& outResult) const
{
	json before;
	if (!getStatus(before))
	{
		outResult = std::move(before);
		return false;
	}
	unsigned status = 0;
	std::string body;
	if (!exchange(kQuietCommand + inQuery, kMaxBodySize, false, status, body, outResult) ||
	    !judgeStatus(status, body, outResult))
		return false;
	outResult = std::move(before);
	return true;
}

bool VlcConnectionManager::sendGetRequest(const std::string& inTarget, json& outResult) const
{
	unsigned status = 0;
	std::string body;
	if (!exchange(inTarget, kMaxBodySize, false, status, body, outResult))
		return false;
	return judgeResponse(status, body, outResult);
}

bool VlcConnectionManager::exchange(const std::string& inTarget, std::uint64_t inBodyLimit, bool inLooseHeader,
                                    unsigned& outStatus, std::string& outBody, json& outResult) const
{
	std::string host;
	std::string port;
	std::string password;
	VlcNameResolver::Lookup lookup;
	std::chrono::milliseconds timeLimit;
	{
		std::lock_guard<std::mutex> lock(mSettingsMutex);
		host = mHost;
		port = mPort;
		password = mPassword;
		lookup = mLookup;
		timeLimit = mExchangeTimeLimit;
	}
	json refused = refusal(host, password, inTarget);
	if (!refused.is_null())
	{
		outResult = std::move(refused);
		return false;
	}
	const std::string authorization = "Basic " + Base64::Encode(":" + password);

	http::request<http::empty_body> request{http::verb::get, inTarget, mHttpVersion};
	request.set(http::field::host, host);
	request.set(http::field::user_agent, "Boost.Beast/300");
	request.set(http::field::authorization, authorization);

	Exchange exchange(inBodyLimit, timeLimit);
	if (!exchange.connect(host, port, lookup))
	{
		outResult = connectionErrorReport(exchange.failure(), exchange.nameNotFound() ? VlcErrorReason::kNameNotFound
		                                                                             : VlcErrorReason::kUnreachable);
		return false;
	}
	if (!exchange.send(request) || !(inLooseHeader ? exchange.receiveLoose(inBodyLimit) : exchange.receive()))
	{
		outResult = connectionErrorReport(exchange.failure(), VlcErrorReason::kNoHttpAnswer);
		return false;
	}
	outStatus = exchange.response().result_int();
	outBody = std::move(exchange.response().body());
	exchange.shutdown();
	return true;
}
