#pragma once

#include <string>

// Finds the file that a request path names inside a folder. The path is percent-decoded;
// "." and ".." segments, and anything that leads outside the folder (symbolic links
// included), are refused. A path without its extension is completed as the Stream Deck
// application completes image paths: "@2x.png", ".png", ".svg". Returns empty text when
// there is no such file.
std::string findFileInFolder(const std::string& folder, const std::string& requestPath);

// The media type for a file name's extension.
std::string mediaTypeFor(const std::string& fileName);
