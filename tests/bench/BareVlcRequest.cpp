#include "BareVlcRequest.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <websocketpp/base64/base64.hpp>

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

bool bareVlcStatusRequest(const std::string& inHost, const std::string& inPort, const std::string& inPassword)
{
	boost::asio::io_context context;
	tcp::resolver resolver(context);
	beast::tcp_stream stream(context);
	beast::error_code error;

	const auto endpoints = resolver.resolve(inHost, inPort, error);
	if (error)
		return false;
	stream.connect(endpoints, error);
	if (error)
		return false;
	stream.socket().set_option(tcp::no_delay(true), error);

	http::request<http::empty_body> request(http::verb::get, "/requests/status.json", 11);
	request.set(http::field::host, inHost);
	request.set(http::field::authorization, "Basic " + websocketpp::base64_encode(":" + inPassword));
	http::write(stream, request, error);
	if (error)
		return false;

	beast::flat_buffer buffer;
	http::response<http::string_body> response;
	http::read(stream, buffer, response, error);
	const bool answered = !error && response.result() == http::status::ok;
	beast::error_code ignored;
	stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
	return answered;
}
