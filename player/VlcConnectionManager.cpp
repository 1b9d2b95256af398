#include "player/VlcConnectionManager.h"

#include <chrono>
#include <string>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <websocketpp/base64/base64.hpp>

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using nlohmann::json;

namespace
{
// The connection and the whole exchange after it must fit in this time, so that a VLC that
// accepts and then stalls cannot hold a key press or a poll for long. Name resolution keeps
// the operating system's own limits: a running lookup cannot be abandoned.
constexpr std::chrono::seconds kExchangeTimeLimit{3};

constexpr std::size_t kReadBufferSize = 16 * 1024;

const std::string kAuthenticationFailed = "Authentication to VLC Server failed.";
const std::string kUnknownError = "Received Unknown Error from Server.";
const std::string kConnectionError = "Error connecting to VLC Server.";

// Marks VLC's own page for a web interface without a password.
const std::string kPasswordNotSetMark = "VLC_PASSWORD_NOT_SET";
// Ends VLC's own error pages. Without a password VLC 3 serves no handlers at all, so
// the status resource is "404 Not found" with such a page.
const std::string kVlcErrorPageMark = "<a href=\"http://www.videolan.org\">VideoLAN</a>";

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

// Judges a complete answer: the parsed document for a 200 with a JSON body, else an error report.
bool judgeResponse(const http::response<http::string_body>& inResponse, json& outResult)
{
	const unsigned status = inResponse.result_int();
	if (status == 401)
	{
		outResult = errorReport(kAuthenticationFailed, kAuthenticationFailed, VlcErrorReason::kUnauthorized);
		return false;
	}
	// While its web interface has no password VLC answers 403, its notice page, or its
	// own 404 page for the status resource.
	const std::string& body = inResponse.body();
	const bool passwordNotSet = status == 403 || body.find(kPasswordNotSetMark) != std::string::npos ||
	                            (status == 404 && body.find(kVlcErrorPageMark) != std::string::npos);
	if (status != 200)
	{
		outResult = unknownErrorReport(std::to_string(status),
		                               passwordNotSet ? VlcErrorReason::kPasswordNotSet : VlcErrorReason::kHttpStatus);
		return false;
	}
	if (inResponse.body().empty())
	{
		outResult = unknownErrorReport("status 200 with an empty body", VlcErrorReason::kNotJson);
		return false;
	}
	json document = json::parse(inResponse.body(), nullptr, false);
	if (document.is_discarded())
	{
		outResult = unknownErrorReport("status 200 with a body that is not JSON",
		                               passwordNotSet ? VlcErrorReason::kPasswordNotSet : VlcErrorReason::kNotJson);
		return false;
	}
	outResult = std::move(document);
	return true;
}

// One HTTP exchange on its own I/O context, resolver and TCP stream. Each step runs an
// asynchronous operation to completion on the calling thread, so the exchange stays
// synchronous for the caller while the stream's time limit still applies. A failed step
// returns false and leaves a description of what went wrong in failure().
class Exchange
{
public:
	// Room for a whole status document, so that it arrives in a read or two rather than in
	// the networking library's smallest steps.
	Exchange() { mBuffer.reserve(kReadBufferSize); }

	bool connect(const std::string& inHost, const std::string& inPort)
	{
		std::vector<tcp::endpoint> endpoints;
		if (!resolve(inHost, inPort, endpoints))
			return false;

		mDeadline = std::chrono::steady_clock::now() + kExchangeTimeLimit;
		mStream.expires_at(mDeadline);
		mStream.async_connect(endpoints, [&](beast::error_code inError, const tcp::endpoint&) { mError = inError; });
		if (!finish("connect", "connect: the connection"))
			return false;
		// Requests are small and answered at once; do not let Nagle hold them back.
		beast::error_code ignored;
		mStream.socket().set_option(tcp::no_delay(true), ignored);
		return true;
	}

	bool send(const http::request<http::empty_body>& inRequest)
	{
		mStream.expires_at(mDeadline);
		http::async_write(mStream, inRequest, [&](beast::error_code inError, std::size_t) { mError = inError; });
		return finish("", "sending the request");
	}

	// Reads the header on its own first: Beast 1.74 drops the body limit's error when the
	// header and the start of an oversized body arrive in the same read.
	bool receive()
	{
		mStream.expires_at(mDeadline);
		http::async_read_header(mStream, mBuffer, mParser, [&](beast::error_code inError, std::size_t) { mError = inError; });
		if (!finish("", "waiting for the answer"))
			return false;
		http::async_read(mStream, mBuffer, mParser, [&](beast::error_code inError, std::size_t) { mError = inError; });
		return finish("", "waiting for the answer");
	}

	const http::response<http::string_body>& response() const { return mParser.get(); }
	const std::string& failure() const { return mFailure; }

	// Errors of the shutdown, a peer that has already gone included, change nothing.
	void shutdown()
	{
		beast::error_code ignored;
		mStream.socket().shutdown(tcp::socket::shutdown_both, ignored);
	}

private:
	// A numeric address with a numeric port needs no lookup; anything else goes to the
	// resolver, which runs on the calling thread (its asynchronous form would start a
	// thread of its own for every request).
	bool resolve(const std::string& inHost, const std::string& inPort, std::vector<tcp::endpoint>& outEndpoints)
	{
		beast::error_code error;
		const net::ip::address address = net::ip::make_address(inHost, error);
		const unsigned short port = numericPort(inPort);
		if (!error && port != 0)
		{
			outEndpoints.emplace_back(address, port);
			return true;
		}
		for (const auto& entry : mResolver.resolve(inHost, inPort, mError))
			outEndpoints.push_back(entry.endpoint());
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

	// Runs the operation just started to completion and judges its error. The description
	// reads like the networking library's system error: the step's name, if any, then the
	// operating system's text; an expired time limit says what ran out of time.
	bool finish(const std::string& inStep, const std::string& inWhatTimesOut)
	{
		mIoContext.run();
		mIoContext.restart();
		return judge(inStep, inWhatTimesOut);
	}

	bool judge(const std::string& inStep, const std::string& inWhatTimesOut)
	{
		if (!mError)
			return true;
		if (mError == beast::error::timeout)
			mFailure = inWhatTimesOut + " timed out after " + std::to_string(kExchangeTimeLimit.count()) + " seconds";
		else
			mFailure = inStep.empty() ? mError.message() : inStep + ": " + mError.message();
		return false;
	}

	net::io_context mIoContext;
	tcp::resolver mResolver{mIoContext};
	beast::tcp_stream mStream{mIoContext};
	beast::flat_buffer mBuffer;
	http::response_parser<http::string_body> mParser;
	std::chrono::steady_clock::time_point mDeadline;
	beast::error_code mError;
	std::string mFailure;
};
}

VlcConnectionManager::VlcConnectionManager()
	: mHost("127.0.0.1"), mPort("8080"), mHttpVersion(11)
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

bool VlcConnectionManager::sendPlay(json& outResult) const
{
	return sendGetRequest("/requests/status.json?command=pl_play", outResult);
}

bool VlcConnectionManager::sendPause(json& outResult) const
{
	return sendGetRequest("/requests/status.json?command=pl_pause", outResult);
}

bool VlcConnectionManager::sendNext(json& outResult) const
{
	return sendGetRequest("/requests/status.json?command=pl_next", outResult);
}

bool VlcConnectionManager::sendPrevious(json& outResult) const
{
	return sendGetRequest("/requests/status.json?command=pl_previous", outResult);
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

bool VlcConnectionManager::sendGetRequest(const std::string& inTarget, json& outResult) const
{
	std::string host;
	std::string port;
	std::string password;
	{
		std::lock_guard<std::mutex> lock(mSettingsMutex);
		host = mHost;
		port = mPort;
		password = mPassword;
	}
	const std::string authorization = "Basic " + websocketpp::base64_encode(":" + password);

	http::request<http::empty_body> request{http::verb::get, inTarget, mHttpVersion};
	request.set(http::field::host, host);
	request.set(http::field::user_agent, "Boost.Beast/300");
	request.set(http::field::authorization, authorization);

	Exchange exchange;
	if (!exchange.connect(host, port))
	{
		outResult = connectionErrorReport(exchange.failure(), VlcErrorReason::kUnreachable);
		return false;
	}
	if (!exchange.send(request) || !exchange.receive())
	{
		outResult = connectionErrorReport(exchange.failure(), VlcErrorReason::kNoHttpAnswer);
		return false;
	}
	const bool outcome = judgeResponse(exchange.response(), outResult);
	exchange.shutdown();
	return outcome;
}
