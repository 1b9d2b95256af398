#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "TemporaryFolder.h"
#include "host/ESDPlatform.h"
#include "plugin/setup/VlcSetup.h"

namespace fs = std::filesystem;
using Result = VlcSetup::Outcome::Result;

namespace
{
const VlcrcEdit::Settings kSettings{"Pw0rdPw0rdPw0rdPw0rd", "8080", false};
const std::string kVlcFile = "\xEF\xBB\xBF###\n###  vlc 3.0.24\n###\n\n[lua] # Lua interpreter\n\n"
                             "# Password (string)\n#http-password=\n\n[core] # core program\n\n"
                             "# HTTP server address (string)\n#http-host=\n\n# HTTP server port (integer)\n"
                             "#http-port=8080\n\n# Extra interface modules (string)\n#extraintf=\n\n";

std::string contents(const fs::path& inPath)
{
	std::ifstream file(inPath, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void write(const fs::path& inPath, const std::string& inContents)
{
	std::ofstream(inPath, std::ios::binary) << inContents;
}

std::set<std::string> namesIn(const fs::path& inFolder)
{
	std::set<std::string> names;
	for (const fs::directory_entry& entry : fs::directory_iterator(inFolder))
		names.insert(entry.path().filename().string());
	return names;
}

std::string edited(const std::string& inBefore, const VlcrcEdit::Settings& inSettings = kSettings)
{
	return VlcrcEdit::apply(inBefore, inSettings).text;
}

const std::string kCopy = std::string("vlcrc") + VlcSetup::kCopySuffix;
}

// A settings file VLC never saved: its folders are made, and the file holds the four lines; there
// is nothing to keep a copy of.
TEST(VlcSetupFiles, MakesTheFileAndItsFoldersWhenVlcNeverSavedOne)
{
	TemporaryFolder home("vsd-vlcrc");
	const fs::path file = home.path() / "config" / "vlc" / "vlcrc";
	const VlcSetup::Outcome done = VlcSetup::setUpFiles({file.string()}, kSettings);
	EXPECT_EQ(done.result, Result::Done);
	EXPECT_EQ(done.file, file.string());
	EXPECT_EQ(contents(file), edited(""));
	EXPECT_EQ(namesIn(file.parent_path()), std::set<std::string>{"vlcrc"});
#if !defined(_WIN32)
	// The password is the user's alone, and so is the folder VLC would have made.
	EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
	EXPECT_EQ(fs::status(file.parent_path()).permissions(), fs::perms::owner_all);
#endif
}

// The copy holds the file as it was before the first set-up; a second set-up leaves it.
TEST(VlcSetupFiles, KeepsTheFileAsItWasBesideItOnce)
{
	TemporaryFolder folder("vsd-vlcrc");
	const fs::path file = folder.path() / "vlcrc";
	write(file, kVlcFile);
	ASSERT_EQ(VlcSetup::setUpFiles({file.string()}, kSettings).result, Result::Done);
	EXPECT_EQ(contents(file), edited(kVlcFile));
	EXPECT_EQ(contents(folder.path() / kCopy), kVlcFile);

	const VlcrcEdit::Settings other{"OtherOtherOtherOther", "9090", true};
	ASSERT_EQ(VlcSetup::setUpFiles({file.string()}, other).result, Result::Done);
	EXPECT_EQ(contents(file), edited(edited(kVlcFile), other));
	EXPECT_EQ(contents(folder.path() / kCopy), kVlcFile);
	EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"vlcrc", kCopy}));
}

// A file already set up this way is not written again.
TEST(VlcSetupFiles, WritesNothingWhenTheFileHoldsTheValuesAlready)
{
	TemporaryFolder folder("vsd-vlcrc");
	const fs::path file = folder.path() / "vlcrc";
	write(file, edited(kVlcFile));
	ASSERT_EQ(VlcSetup::setUpFiles({file.string()}, kSettings).result, Result::Done);
	EXPECT_EQ(contents(file), edited(kVlcFile));
	EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"vlcrc"});
}

// One file that cannot be set up stops them all before any is written.
TEST(VlcSetupFiles, ChangesNoFileWhileOneOfThemCannotBeSetUp)
{
	struct Case
	{
		const char* name;
		std::string second;
		Result result;
		std::string version;
	};
	const Case cases[] = {
		{"not VLC's", "this is no settings file\n", Result::NotVlcFile, ""},
		{"VLC 4's", "###\n###  vlc 4.0.0-dev\n", Result::OtherVersion, "4.0.0-dev"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		TemporaryFolder folder("vsd-vlcrc");
		fs::create_directories(folder.path() / "native");
		fs::create_directories(folder.path() / "sandbox");
		const fs::path first = folder.path() / "native" / "vlcrc";
		const fs::path second = folder.path() / "sandbox" / "vlcrc";
		write(first, kVlcFile);
		write(second, c.second);
		const VlcSetup::Outcome refused = VlcSetup::setUpFiles({first.string(), second.string()}, kSettings);
		EXPECT_EQ(refused.result, c.result);
		EXPECT_EQ(refused.file, second.string());
		EXPECT_EQ(refused.version, c.version);
		EXPECT_EQ(contents(first), kVlcFile);
		EXPECT_EQ(contents(second), c.second);
		EXPECT_EQ(namesIn(first.parent_path()), std::set<std::string>{"vlcrc"});
		EXPECT_EQ(namesIn(second.parent_path()), std::set<std::string>{"vlcrc"});
	}
}

// The new file takes the old one's name in one step: a reader that holds the old file still reads
// the old bytes, and no temporary file stays behind. Windows renames nothing over a file held open
// without leave to delete it: the old file stays whole, and nothing of the new one is left.
TEST(VlcSetupFiles, ReplacesTheFileWholeByRenamingANewOneOverIt)
{
	TemporaryFolder folder("vsd-vlcrc");
	const fs::path file = folder.path() / "vlcrc";
	write(file, kVlcFile);
	{
		std::ifstream reader(file, std::ios::binary);
		ASSERT_TRUE(reader.good());
		const Result result = VlcSetup::setUpFiles({file.string()}, kSettings).result;
#if defined(_WIN32)
		EXPECT_EQ(result, Result::NotWritable);
		EXPECT_EQ(contents(file), kVlcFile);
#else
		EXPECT_EQ(result, Result::Done);
		EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()), kVlcFile);
#endif
		EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"vlcrc", kCopy}));
	}
	ASSERT_EQ(VlcSetup::setUpFiles({file.string()}, kSettings).result, Result::Done);
	EXPECT_EQ(contents(file), edited(kVlcFile));
	EXPECT_EQ(contents(folder.path() / kCopy), kVlcFile);
	EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"vlcrc", kCopy}));
}

TEST(VlcSetupFiles, APasswordIsTwentyLettersAndDigitsFromTheSecureSource)
{
	std::set<std::string> passwords;
	for (int round = 0; round < 20; ++round)
	{
		const std::string password = VlcSetup::newPassword();
		EXPECT_EQ(password.size(), VlcSetup::kPasswordLength);
		EXPECT_TRUE(std::all_of(password.begin(), password.end(),
		                        [](char inCharacter) { return std::isalnum(static_cast<unsigned char>(inCharacter)) != 0; }))
		    << password;
		passwords.insert(password);
	}
	EXPECT_EQ(passwords.size(), 20u);
}

#if !defined(_WIN32)
namespace
{
// Runs inBody in a child process and gives what it reported ("" for a pass). As root, whom no
// file's rights stop, the child first becomes an unprivileged user; its files are its own.
std::string inChild(const std::function<std::string()>& inBody)
{
	int report[2];
	if (::pipe(report) != 0)
		return "no pipe";
	const pid_t child = ::fork();
	if (child == 0)
	{
		::close(report[0]);
		std::string failure;
		if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
			failure = "cannot become an unprivileged user";
		else
			failure = inBody();
		if (!failure.empty() && ::write(report[1], failure.data(), failure.size()) < 0)
			::_exit(2);
		::_exit(0);
	}
	::close(report[1]);
	std::string failure;
	char buffer[512];
	for (ssize_t step; (step = ::read(report[0], buffer, sizeof buffer)) > 0;)
		failure.append(buffer, static_cast<std::size_t>(step));
	::close(report[0]);
	int status = 0;
	::waitpid(child, &status, 0);
	return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? failure : "the child ended badly: " + failure;
}

std::string check(bool inHolds, const std::string& inWhat)
{
	return inHolds ? "" : inWhat + "; ";
}
}

// Files and folders that the user may not read or write: nothing changes, and the outcome says
// which file.
TEST(VlcSetupFiles, AReadOnlyFolderOrAnUnreadableFileChangesNothing)
{
	struct Case
	{
		const char* name;
		bool fileThere;
		fs::perms fileRights;
		fs::perms folderRights;
		Result result;
	};
	const Case cases[] = {
		{"a read-only folder", true, fs::perms::owner_read | fs::perms::owner_write,
		 fs::perms::owner_read | fs::perms::owner_exec, Result::NotWritable},
		{"a read-only folder without the file", false, fs::perms::none, fs::perms::owner_read | fs::perms::owner_exec,
		 Result::NotWritable},
		{"an unreadable file", true, fs::perms::none, fs::perms::owner_all, Result::Unreadable},
		{"a read-only file in a writable folder", true, fs::perms::owner_read, fs::perms::owner_all, Result::Done},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(inChild([&]() {
			          TemporaryFolder home("vsd-vlcrc");
			          const fs::path folder = home.path() / "vlc";
			          const fs::path file = folder / "vlcrc";
			          fs::create_directories(folder);
			          if (c.fileThere)
			          {
				          write(file, kVlcFile);
				          fs::permissions(file, c.fileRights);
			          }
			          fs::permissions(folder, c.folderRights);
			          const VlcSetup::Outcome outcome = VlcSetup::setUpFiles({file.string()}, kSettings);
			          fs::permissions(folder, fs::perms::owner_all);
			          std::error_code noFile;
			          fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, noFile);
			          std::string failure = check(outcome.result == c.result, "another result") +
			                                check(outcome.file == file.string(), "another file");
			          if (c.result != Result::Done)
				          failure += check(c.fileThere ? contents(file) == kVlcFile : !fs::exists(file), "the file changed") +
				                     check(namesIn(folder).size() == (c.fileThere ? 1u : 0u), "files were added");
			          else
				          failure += check(contents(file) == edited(kVlcFile), "the file was not set up");
			          return failure;
		          }),
		          "")
		    << c.name;
	}
}

// A write that fails half way (here at the file size limit, as on a full disk) leaves the old file
// and no part of the new one.
TEST(VlcSetupFiles, AWriteThatFailsHalfWayLeavesTheOldFile)
{
	EXPECT_EQ(inChild([]() {
		          TemporaryFolder folder("vsd-vlcrc");
		          const fs::path file = folder.path() / "vlcrc";
		          write(file, kVlcFile);
		          ::signal(SIGXFSZ, SIG_IGN);
		          const rlimit limit{kVlcFile.size() + 8, kVlcFile.size() + 8};
		          if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
			          return std::string("cannot limit the file size");
		          const VlcSetup::Outcome outcome = VlcSetup::setUpFiles({file.string()}, kSettings);
		          return check(outcome.result == Result::NotWritable, "another result") +
		                 check(contents(file) == kVlcFile, "the file changed") +
		                 check(namesIn(folder.path()) == std::set<std::string>{"vlcrc", kCopy}, "a temporary file stayed");
	          }),
	          "");
}
#endif

#if defined(__linux__)
namespace
{
// Sets an environment variable for the test's time, and restores it.
class ScopedVariable
{
public:
	ScopedVariable(const char* inName, const std::string& inValue) : mName(inName)
	{
		const char* before = std::getenv(inName);
		mHad = before != nullptr;
		if (mHad)
			mBefore = before;
		::setenv(inName, inValue.c_str(), 1);
	}
	~ScopedVariable()
	{
		if (mHad)
			::setenv(mName, mBefore.c_str(), 1);
		else
			::unsetenv(mName);
	}

private:
	const char* mName;
	bool mHad = false;
	std::string mBefore;
};
}

TEST(VlcSetupFiles, FindsLinuxVlcsSettingsAndTheSandboxedOnesWhereTheyHaveAHome)
{
	TemporaryFolder home("vsd-home");
	const std::string h = home.path().string();
	const ScopedVariable homeVariable("HOME", h);
	{
		const ScopedVariable config("XDG_CONFIG_HOME", "");
		EXPECT_EQ(ESDPlatform::GetVlcSettingsFiles(), std::vector<std::string>{h + "/.config/vlc/vlcrc"});
	}
	{
		const ScopedVariable config("XDG_CONFIG_HOME", "relative/config");
		EXPECT_EQ(ESDPlatform::GetVlcSettingsFiles(), std::vector<std::string>{h + "/.config/vlc/vlcrc"});
	}
	const ScopedVariable config("XDG_CONFIG_HOME", h + "/xdg");
	EXPECT_EQ(ESDPlatform::GetVlcSettingsFiles(), std::vector<std::string>{h + "/xdg/vlc/vlcrc"});
	fs::create_directories(home.path() / ".var" / "app" / "org.videolan.VLC");
	fs::create_directories(home.path() / "snap" / "vlc");
	EXPECT_EQ(ESDPlatform::GetVlcSettingsFiles(),
	          (std::vector<std::string>{h + "/xdg/vlc/vlcrc", h + "/.var/app/org.videolan.VLC/config/vlc/vlcrc",
	                                    h + "/snap/vlc/current/.config/vlc/vlcrc"}));
}
#endif

#if defined(_WIN32)
TEST(VlcSetupFiles, FindsWindowsVlcsSettingsInTheRoamingAppData)
{
	// The folder as Windows gives it, in UTF-16, with a letter outside ASCII.
	const wchar_t* before = _wgetenv(L"APPDATA");
	const std::wstring saved = before != nullptr ? before : L"";
	ASSERT_EQ(_wputenv_s(L"APPDATA", L"C:\\Users\\Zo\u00EB\\AppData\\Roaming"), 0);
	EXPECT_EQ(ESDPlatform::GetVlcSettingsFiles(), std::vector<std::string>{"C:\\Users\\Zo\xC3\xAB\\AppData\\Roaming\\vlc\\vlcrc"});
	ASSERT_EQ(_wputenv_s(L"APPDATA", L""), 0);
	EXPECT_EQ(ESDPlatform::GetVlcSettingsFiles(), std::vector<std::string>{});
	_wputenv_s(L"APPDATA", saved.c_str());
}
#endif
