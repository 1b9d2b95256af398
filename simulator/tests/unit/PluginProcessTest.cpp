#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include <boost/asio.hpp>

#include "PluginProcess.h"

namespace
{
// The descriptors this process has open now.
std::set<int> openDescriptors()
{
	std::set<int> fds;
	DIR* folder = ::opendir("/proc/self/fd");
	if (!folder)
		return fds;
	while (const dirent* entry = ::readdir(folder))
		if (entry->d_name[0] != '.')
			fds.insert(std::stoi(entry->d_name));
	fds.erase(::dirfd(folder));
	::closedir(folder);
	return fds;
}

// Lowers the limit of open descriptors so that exactly this many more can be opened, and
// puts the limit back at the end of the scope.
class DescriptorBudget
{
public:
	explicit DescriptorBudget(int freeSlots)
	{
		::getrlimit(RLIMIT_NOFILE, &mSaved);
		const std::set<int> open = openDescriptors();
		rlim_t limit = 0;
		for (int left = freeSlots; left > 0 || open.count(static_cast<int>(limit)); ++limit)
			if (!open.count(static_cast<int>(limit)))
				--left;
		rlimit lowered = mSaved;
		lowered.rlim_cur = limit;
		::setrlimit(RLIMIT_NOFILE, &lowered);
	}
	~DescriptorBudget() { ::setrlimit(RLIMIT_NOFILE, &mSaved); }

private:
	rlimit mSaved{};
};

const std::vector<std::string> kNoArguments;
}

TEST(PluginProcess, AStartThatCannotMakeItsPipesClosesWhatItOpened)
{
	boost::asio::io_context io;
	PluginProcess process(io);
	// Two descriptors a pipe: no room for the first, for the second, for the report pipe.
	for (int freeSlots : {0, 1, 2, 3, 4, 5})
	{
		const std::set<int> before = openDescriptors();
		std::string error;
		bool started;
		{
			DescriptorBudget budget(freeSlots);
			started = process.start("/bin/true", "/", kNoArguments, error);
		}
		EXPECT_FALSE(started) << freeSlots;
		EXPECT_EQ(error.rfind("cannot create pipes: ", 0), 0u) << freeSlots << ": " << error;
		EXPECT_EQ(openDescriptors(), before) << "free slots: " << freeSlots;
		EXPECT_FALSE(process.running());
	}
}

// A fork refused by the process limit, in a child process of the test: root is exempt
// from that limit, so the child first becomes an unprivileged user.
TEST(PluginProcess, AStartWhoseForkFailsClosesItsPipes)
{
	const pid_t child = ::fork();
	ASSERT_GE(child, 0);
	if (child == 0)
	{
		if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
			::_exit(2);
		const rlimit none{0, 0};
		if (::setrlimit(RLIMIT_NPROC, &none) != 0)
			::_exit(2);
		boost::asio::io_context io;
		PluginProcess process(io);
		const std::set<int> before = openDescriptors();
		std::string error;
		const bool started = process.start("/bin/true", "/", kNoArguments, error);
		const bool closed = openDescriptors() == before;
		::_exit(!started && error.rfind("cannot fork: ", 0) == 0 && closed ? 0 : 1);
	}
	int status = 0;
	ASSERT_EQ(::waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status));
	if (WEXITSTATUS(status) == 2)
		GTEST_SKIP() << "cannot lower the process limit here";
	EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed start left descriptors open or did not say it could not fork";
}

TEST(PluginProcess, AMissingExecutableIsReportedAndItsExitFollows)
{
	boost::asio::io_context io;
	PluginProcess process(io);
	std::string how;
	process.onExit = [&](int, const std::string& text) {
		how = text;
		io.stop();
	};
	std::string error;
	EXPECT_FALSE(process.start("/nonexistent/plugin", "/", kNoArguments, error));
	EXPECT_EQ(error, "cannot start /nonexistent/plugin in /: No such file or directory");
	io.run_for(std::chrono::seconds(30));
	EXPECT_EQ(how, "exit status 127");
	EXPECT_FALSE(process.running());
}

// The simulator's listening socket, a connection's socket and a descriptor opened without
// close-on-exec: none of them is open in the plugin; its standard streams are.
TEST(PluginProcess, NoDescriptorOfTheSimulatorReachesThePlugin)
{
	boost::asio::io_context io;
	boost::asio::ip::tcp::acceptor listening(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
	boost::asio::ip::tcp::socket connection(io);
	connection.connect(listening.local_endpoint());
	const int plainFile = ::open("/dev/null", O_RDONLY);
	ASSERT_GE(plainFile, 0);
	const std::vector<int> theirs = {listening.native_handle(), connection.native_handle(), plainFile};

	std::string script = "for fd in 0 1 2";
	for (int fd : theirs)
		script += " " + std::to_string(fd);
	script += "; do if [ -e /proc/$$/fd/$fd ]; then echo \"$fd open\"; else echo \"$fd closed\"; fi; done";
	std::vector<std::string> expected = {"0 open", "1 open", "2 open"};
	for (int fd : theirs)
		expected.push_back(std::to_string(fd) + " closed");

	PluginProcess process(io);
	std::vector<std::string> lines;
	bool exited = false;
	process.onOutput = [&](const std::string& line, bool) { lines.push_back(line); };
	process.onExit = [&](int, const std::string&) { exited = true; };
	std::string error;
	ASSERT_TRUE(process.start("/bin/sh", "/", {"-c", script}, error)) << error;
	// The exit may come before the last lines have been read: both are waited for.
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	while (!(exited && lines.size() >= expected.size()) && std::chrono::steady_clock::now() < deadline)
		io.run_one_for(std::chrono::milliseconds(100));
	::close(plainFile);

	EXPECT_TRUE(exited);
	EXPECT_EQ(lines, expected);
}
