#include "HostileDocuments.h"

namespace HostileDocuments
{
std::string deepArrays(std::size_t levels)
{
	return std::string(levels, '[') + std::string(levels, ']');
}

std::string emptyObjects(std::size_t size)
{
	std::string body = "[{}";
	body.reserve(size);
	while (body.size() + 4 <= size)
		body += ",{}";
	body.append(size - 1 - body.size(), ' ');
	return body + "]";
}

std::string httpOk(const std::string& body)
{
	return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
	       "\r\n\r\n" + body;
}
}
