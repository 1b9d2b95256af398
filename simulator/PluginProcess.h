#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include <boost/asio.hpp>

// The plugin executable as a child process: started in a given working folder with the
// given arguments; what it writes to standard output or error, and its end, are reported
// on the I/O context's thread.
class PluginProcess
{
public:
	explicit PluginProcess(boost::asio::io_context& io);
	~PluginProcess();

	PluginProcess(const PluginProcess&) = delete;
	PluginProcess& operator=(const PluginProcess&) = delete;

	bool start(const std::string& executable, const std::string& workingFolder,
	           const std::vector<std::string>& arguments, std::string& error);
	bool running() const { return mPid > 0; }
	pid_t pid() const { return mPid; }

	// Asks the process to end (SIGTERM), and kills it when it is still there after the grace
	// period.
	void terminate(std::chrono::milliseconds grace);

	// One line the process wrote; fromError tells standard error from standard output.
	std::function<void(const std::string& line, bool fromError)> onOutput;
	// The process ended; the text says how ("exit status 0", "signal 11 (Segmentation fault)").
	std::function<void(int exitStatus, const std::string& how)> onExit;

	// How a wait status reads to a person.
	static std::string describeStatus(int waitStatus);

private:
	struct OutputPipe;
	struct ChildPipes;
	// The child's standard output and error, and the pipe that reports a failed start.
	static bool makePipes(ChildPipes& pipes, std::string& error);
	// Forks the child, which changes to the folder and executes; -1 when the fork fails.
	static pid_t startChild(ChildPipes& pipes, const std::string& executable, const std::string& workingFolder,
	                        const std::vector<std::string>& arguments, std::string& error);
	// Waits for the child's exec (or its report of why it failed), then reads its output.
	bool watchChild(pid_t pid, ChildPipes& pipes, const std::string& executable, const std::string& workingFolder,
	                std::string& error);
	void readOutput(const std::shared_ptr<OutputPipe>& pipe);
	void waitForSignal();
	void reap();

	boost::asio::io_context& mIo;
	boost::asio::signal_set mChildSignals;
	boost::asio::steady_timer mKillTimer;
	pid_t mPid = -1;
	std::vector<std::shared_ptr<OutputPipe>> mPipes;
};
