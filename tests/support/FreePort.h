#pragma once

#include <string>

// A port on 127.0.0.1 on which nothing listens: bound a moment ago to learn a free number,
// then released. Another program may take it before the caller does; a caller that starts
// a server on it checks that the server got it.
//
//     ChildProcess plugin(TestPaths::pluginExecutable(), pluginArguments(freePort()));
//     client.setPort(freePort());           // a VLC that is not there
std::string freePort();
