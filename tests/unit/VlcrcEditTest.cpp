/*
 * Checks the editing of VLC's settings file as a pure text change: a text and the wanted settings
 * go in, and a new text or a refusal comes out. Two tables drive it, one of texts with their exact
 * result and one of inputs that must be turned down. Results are compared byte for byte, so line
 * endings, the byte order mark and unrelated lines count as much as the four options. Nothing here
 * touches a file on disk.
 */
#include <gtest/gtest.h>

#include <string>

#include "plugin/setup/VlcrcEdit.h"

namespace
{
// The members are the password, the port as text, and whether VLC listens on every address. With
// false the host line becomes 127.0.0.1.
const VlcrcEdit::Settings kThisComputer{"Pw0rdPw0rdPw0rdPw0rd", "8080", false};
// The port differs from the 8080 in the commented default, so a line that was merely uncommented
// would show.
const VlcrcEdit::Settings kEveryAddress{"Pw0rdPw0rdPw0rdPw0rd", "9090", true};

// The head of VLC 3's file and the four options' places in it, as VLC 3.0.24 writes them: a
// byte order mark, the header naming the version, sections, and each option at its default
// commented out under its description.
const std::string kVlcHead = "\xEF\xBB\xBF###\n###  vlc 3.0.24\n###\n\n###\n"
                             "### lines beginning with a '#' character are comments\n###\n\n";
// The http-src line belongs to none of the four options and has to come through still commented
// out.
const std::string kLuaDefaults = "[lua] # Lua interpreter\n\n# Password (string)\n#http-password=\n\n"
                                 "# Source directory (string)\n#http-src=\n\n";
// The sout-chromecast-http-port line ends in the name of a wanted option, so a search for
// "http-port=" anywhere in a line would change the wrong one.
const std::string kCoreDefaults = "[core] # core program\n\n# HTTP server address (string)\n#http-host=\n\n"
                                  "# HTTP server port (integer)\n#http-port=8080\n\n"
                                  "# HTTP port (integer)\n#sout-chromecast-http-port=8010\n\n"
                                  "# Extra interface modules (string)\n#extraintf=\n\n";

struct Shape
{
	const char* name;
	std::string before;
	VlcrcEdit::Settings settings;
	std::string after;
};

// An option is changed in its last active line, or else where its default stands commented out.
// What is found in neither form is added at the end, in the order extraintf, http-password,
// http-port, http-host. The extraintf value is a list parted by colons and compared entry by
// entry: "oldrc" becomes "oldrc:http", "oldrc:http:lua" stays, and "httpd" becomes "httpd:http".
// The rows join the strings above while they are initialised, so those must stay defined before
// this table.
const Shape kShapes[] = {
	{"VLC's defaults, commented out, become the lines of the new values in their places",
	 kVlcHead + kLuaDefaults + kCoreDefaults, kThisComputer,
	 kVlcHead +
	     "[lua] # Lua interpreter\n\n# Password (string)\nhttp-password=Pw0rdPw0rdPw0rdPw0rd\n\n"
	     "# Source directory (string)\n#http-src=\n\n" +
	     "[core] # core program\n\n# HTTP server address (string)\nhttp-host=127.0.0.1\n\n"
	     "# HTTP server port (integer)\nhttp-port=8080\n\n"
	     "# HTTP port (integer)\n#sout-chromecast-http-port=8010\n\n"
	     "# Extra interface modules (string)\nextraintf=http\n\n"},
	{"every address leaves the host empty, on the port given", "#http-host=\n#http-port=8080\n", kEveryAddress,
	 "http-host=\nhttp-port=9090\nextraintf=http\nhttp-password=Pw0rdPw0rdPw0rdPw0rd\n"},
	{"values VLC saved are replaced, and another extra interface stays beside http",
	 "extraintf=oldrc\nhttp-password=old\nhttp-port=8081\nhttp-host=0.0.0.0\n", kThisComputer,
	 "extraintf=oldrc:http\nhttp-password=Pw0rdPw0rdPw0rdPw0rd\nhttp-port=8080\nhttp-host=127.0.0.1\n"},
	{"an extra interface list that holds http already stays as it is",
	 "extraintf=oldrc:http:lua\nhttp-password=Pw0rdPw0rdPw0rdPw0rd\nhttp-port=8080\nhttp-host=127.0.0.1\n",
	 kThisComputer, "extraintf=oldrc:http:lua\nhttp-password=Pw0rdPw0rdPw0rdPw0rd\nhttp-port=8080\nhttp-host=127.0.0.1\n"},
	{"a module whose name holds http is another module", "extraintf=httpd\n", kThisComputer,
	 "extraintf=httpd:http\nhttp-password=Pw0rdPw0rdPw0rdPw0rd\nhttp-port=8080\nhttp-host=127.0.0.1\n"},
	{"VLC takes the last line of an option: that one changes, and a comment before it stays",
	 "#extraintf=\nextraintf=a\nhttp-port=1\nextraintf=b\n#extraintf=\n", kThisComputer,
	 "#extraintf=\nextraintf=a\nhttp-port=8080\nextraintf=b:http\n#extraintf=\n"
	 "http-password=Pw0rdPw0rdPw0rdPw0rd\nhttp-host=127.0.0.1\n"},
	{"CRLF: the lines keep their endings, and the new ones take the file's",
	 "###\r\n###  vlc 3.0.24\r\n[core] # core program\r\n#extraintf=\r\nhttp-port=8080\r\n", kThisComputer,
	 "###\r\n###  vlc 3.0.24\r\n[core] # core program\r\nextraintf=http\r\nhttp-port=8080\r\n"
	 "http-password=Pw0rdPw0rdPw0rdPw0rd\r\nhttp-host=127.0.0.1\r\n"},
	{"a last line without an ending gets one before the lines added", "[core]\nvolume=256", kThisComputer,
	 "[core]\nvolume=256\nextraintf=http\nhttp-password=Pw0rdPw0rdPw0rdPw0rd\nhttp-port=8080\nhttp-host=127.0.0.1\n"},
	{"a changed last line without an ending keeps none", "http-host=\nhttp-port=1\nhttp-password=x\nextraintf=",
	 kThisComputer, "http-host=127.0.0.1\nhttp-port=8080\nhttp-password=Pw0rdPw0rdPw0rdPw0rd\nextraintf=http"},
	{"no file yet: the four lines", "", kThisComputer,
	 "extraintf=http\nhttp-password=Pw0rdPw0rdPw0rdPw0rd\nhttp-port=8080\nhttp-host=127.0.0.1\n"},
	{"options whose names end like these, and values that name them, are left alone",
	 "sout-http-port=1\nhttp-hostname=x\nmeta-title=http-port=1\n", kThisComputer,
	 "sout-http-port=1\nhttp-hostname=x\nmeta-title=http-port=1\nextraintf=http\n"
	 "http-password=Pw0rdPw0rdPw0rdPw0rd\nhttp-port=8080\nhttp-host=127.0.0.1\n"},
	{"a file without VLC's header is read as VLC reads it", "# my own\n\nextraintf=oldrc\n", kThisComputer,
	 "# my own\n\nextraintf=oldrc:http\nhttp-password=Pw0rdPw0rdPw0rdPw0rd\nhttp-port=8080\nhttp-host=127.0.0.1\n"},
	{"bytes of any value stay as they are", "meta-artist=\xC3\xA9t\xE9 = x\t#\n", kThisComputer,
	 "meta-artist=\xC3\xA9t\xE9 = x\t#\nextraintf=http\nhttp-password=Pw0rdPw0rdPw0rdPw0rd\nhttp-port=8080\n"
	 "http-host=127.0.0.1\n"},
};

// Each result is edited a second time with the same settings. That run has to find the lines the
// first one wrote or added; otherwise "oldrc:http" would grow to "oldrc:http:http" or the added
// options would appear twice.
TEST(VlcrcEdit, ChangesTheFourOptionsAndKeepsEveryOtherByte)
{
	for (const Shape& shape : kShapes)
	{
		SCOPED_TRACE(shape.name);
		const VlcrcEdit::Result result = VlcrcEdit::apply(shape.before, shape.settings);
		// A refusal ends the whole test here, as its empty text would make the comparisons below
		// meaningless.
		ASSERT_EQ(result.refusal, VlcrcEdit::Refusal::None);
		EXPECT_EQ(result.text, shape.after);
		// Set up twice is set up once.
		EXPECT_EQ(VlcrcEdit::apply(result.text, shape.settings).text, result.text);
	}
}

struct Refused
{
	const char* name;
	std::string before;
	VlcrcEdit::Settings settings;
	VlcrcEdit::Refusal refusal;
	// The version read from the header, expected for OtherVersion alone. It is empty there too
	// when the header names none.
	std::string version;
};

// The rows with a bad value start from an empty text, which the table above shows to be accepted,
// so the refusal can come from the value alone. Ports 0 and 65536 lie just outside the range 1 to
// 65535. A line break in a password would end its line and turn the rest into an option of its
// own. The texts with a NUL give their length, 14 and 3 bytes, because a string built from the
// bare literal would stop at the NUL.
const Refused kRefused[] = {
	{"VLC 4's header", "\xEF\xBB\xBF###\n###  vlc 4.0.0-dev\n###\n#extraintf=\n", kThisComputer,
	 VlcrcEdit::Refusal::OtherVersion, "4.0.0-dev"},
	{"VLC 2's header", "###\n###  vlc 2.2.8\n", kThisComputer, VlcrcEdit::Refusal::OtherVersion, "2.2.8"},
	{"a header without a version", "###\n###  vlc \n", kThisComputer, VlcrcEdit::Refusal::OtherVersion, ""},
	{"a line that is no option", "[core]\nextraintf http\n", kThisComputer, VlcrcEdit::Refusal::NotVlcFile, ""},
	{"an option without a name", "=http\n", kThisComputer, VlcrcEdit::Refusal::NotVlcFile, ""},
	{"a name with a blank", "extra intf=http\n", kThisComputer, VlcrcEdit::Refusal::NotVlcFile, ""},
	{"a line that opens with a blank", " extraintf=http\n", kThisComputer, VlcrcEdit::Refusal::NotVlcFile, ""},
	{"a NUL byte", std::string("volume=1\n#x\0y\n", 14), kThisComputer, VlcrcEdit::Refusal::NotVlcFile, ""},
	{"a carriage return inside a line", "volume=1\rextraintf=x\n", kThisComputer, VlcrcEdit::Refusal::NotVlcFile, ""},
	{"a password with a line break", "", {"a\nextraintf=evil", "8080", false}, VlcrcEdit::Refusal::BadValue, ""},
	{"a password with a carriage return", "", {"a\rb", "8080", false}, VlcrcEdit::Refusal::BadValue, ""},
	{"a password with a NUL", "", {std::string("a\0b", 3), "8080", false}, VlcrcEdit::Refusal::BadValue, ""},
	{"port 0", "", {"p", "0", false}, VlcrcEdit::Refusal::BadValue, ""},
	{"port 65536", "", {"p", "65536", false}, VlcrcEdit::Refusal::BadValue, ""},
	{"a port with a letter", "", {"p", "80a", false}, VlcrcEdit::Refusal::BadValue, ""},
	{"no port", "", {"p", "", false}, VlcrcEdit::Refusal::BadValue, ""},
};

TEST(VlcrcEdit, RefusesWhatVlcDoesNotWriteAndValuesThatBreakTheirLine)
{
	for (const Refused& refused : kRefused)
	{
		SCOPED_TRACE(refused.name);
		const VlcrcEdit::Result result = VlcrcEdit::apply(refused.before, refused.settings);
		EXPECT_EQ(result.refusal, refused.refusal);
		// A refused edit gives no text at all, not the old one. A caller therefore has to look at
		// the refusal before writing the text, or it would empty the file.
		EXPECT_EQ(result.text, "");
		EXPECT_EQ(result.version, refused.version);
	}
}
}
