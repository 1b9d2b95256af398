#pragma once

#include <cstddef>
#include <string>

// Texts that peers could send to make the plugin spend stack, memory or time.
//
//   server.setRawAnswer(HostileDocuments::httpOk(HostileDocuments::emptyObjects(256 * 1024)));
//   host.sendText(R"({"event":"keyDown","payload":)" + HostileDocuments::deepArrays(30000) + "}");
namespace HostileDocuments
{
// Arrays nested `levels` deep: "[[[...]]]".
std::string deepArrays(std::size_t levels);
// "[{},{},...,{}]" padded with blanks to exactly `size` bytes (at least 4): the JSON text
// that costs the most memory to parse for its length.
std::string emptyObjects(std::size_t size);
// A whole HTTP answer: 200 with the body.
std::string httpOk(const std::string& body);
}
