#pragma once

#include <string>

// Turns VLC's web interface on in the text of VLC's settings file (vlcrc), changing the lines of
// four options and nothing else: every other byte, comment, the order of the lines and their
// endings stay as they were.
//
//     VlcrcEdit::Result edited = VlcrcEdit::apply(text, {"s3cretPassw0rd", "8080", false});
//     if (edited.refusal == VlcrcEdit::Refusal::None) ... write edited.text ...
//
// The options, as VLC 3 reads them (by name, wherever they stand: VLC ignores the sections):
// - "extraintf", the list of extra interface modules (separated by ':'), gets "http" beside the
//   modules it holds;
// - "http-password", "http-port" and "http-host" get the values given ("127.0.0.1" for
//   this computer alone, empty for every address).
// VLC takes the last line of an option that is not a comment, so that line is the one changed;
// an option VLC left at its default is a comment ("#http-port=8080"), which is made the line of
// the new value in its place; an option with neither is added at the end. The lines written end
// as the file's first line does.
//
// Text that VLC does not write is refused whole: a line that is neither empty, a comment, a
// section nor "name=value"; a NUL byte or a carriage return that does not end a line; a file
// whose header names another major version of VLC than 3 ("###  vlc 4.0.0"). Empty text is a
// file that does not exist yet: it gets the four lines.
class VlcrcEdit
{
public:
	enum class Refusal
	{
		None,
		NotVlcFile,    // not as VLC writes its settings
		OtherVersion,  // written by another major version of VLC (Result::version)
		BadValue,      // a value that would break its line: a line break or a NUL in it, or a port that is none
	};

	struct Settings
	{
		std::string password;
		std::string port;     // decimal digits, 1 to 65535
		bool everyAddress = false;  // http-host empty (every address) instead of 127.0.0.1
	};

	struct Result
	{
		Refusal refusal = Refusal::None;
		std::string text;     // the edited text; empty when refused
		std::string version;  // with OtherVersion, the version the file's header names
	};

	static constexpr int kMajorVersion = 3;

	static Result apply(const std::string& inText, const Settings& inSettings);
	// The extraintf value with "http" among its modules: "" gives "http", "oldrc" gives "oldrc:http".
	static std::string withHttp(const std::string& inModules);
};
