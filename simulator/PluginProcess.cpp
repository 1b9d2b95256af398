#include "PluginProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace asio = boost::asio;

struct PluginProcess::OutputPipe
{
	OutputPipe(asio::io_context& io, int fd, bool fromError) : stream(io, fd), fromError(fromError) {}
	asio::posix::stream_descriptor stream;
	asio::streambuf buffer;
	bool fromError;
};

PluginProcess::PluginProcess(asio::io_context& io) : mIo(io), mChildSignals(io, SIGCHLD), mKillTimer(io)
{
	waitForSignal();
}

PluginProcess::~PluginProcess()
{
	if (mPid > 0)
	{
		::kill(mPid, SIGKILL);
		::waitpid(mPid, nullptr, 0);
	}
}

bool PluginProcess::start(const std::string& executable, const std::string& workingFolder,
                          const std::vector<std::string>& arguments, std::string& error)
{
	if (mPid > 0)
	{
		error = "the plugin is still running";
		return false;
	}
	int out[2];
	int err[2];
	if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
	{
		error = std::string("cannot create pipes: ") + std::strerror(errno);
		return false;
	}
	std::vector<std::string> argv{executable};
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	std::vector<char*> rawArgv;
	for (std::string& argument : argv)
		rawArgv.push_back(argument.data());
	rawArgv.push_back(nullptr);

	// A pipe that reports the child's failure to change folder or to execute.
	int report[2];
	if (::pipe2(report, O_CLOEXEC) != 0)
	{
		error = std::string("cannot create pipes: ") + std::strerror(errno);
		return false;
	}
	const pid_t pid = ::fork();
	if (pid < 0)
	{
		error = std::string("cannot fork: ") + std::strerror(errno);
		return false;
	}
	if (pid == 0)
	{
		// A process group of its own: Ctrl-C in the terminal reaches the simulator, which
		// ends the plugin as the application does, by closing its connection.
		::setpgid(0, 0);
		::dup2(out[1], STDOUT_FILENO);
		::dup2(err[1], STDERR_FILENO);
		const int devNull = ::open("/dev/null", O_RDONLY);
		if (devNull >= 0)
			::dup2(devNull, STDIN_FILENO);
		int failure = 0;
		if (::chdir(workingFolder.c_str()) != 0)
			failure = errno;
		else
		{
			::execv(executable.c_str(), rawArgv.data());
			failure = errno;
		}
		(void)!::write(report[1], &failure, sizeof failure);
		::_exit(127);
	}
	::close(out[1]);
	::close(err[1]);
	::close(report[1]);
	int failure = 0;
	ssize_t got;
	do
		got = ::read(report[0], &failure, sizeof failure);
	while (got < 0 && errno == EINTR);
	::close(report[0]);
	mPid = pid;
	mPipes.clear();
	for (auto [fd, fromError] : {std::pair{out[0], false}, std::pair{err[0], true}})
	{
		auto pipe = std::make_shared<OutputPipe>(mIo, fd, fromError);
		mPipes.push_back(pipe);
		readOutput(pipe);
	}
	if (got == static_cast<ssize_t>(sizeof failure))
	{
		error = "cannot start " + executable + " in " + workingFolder + ": " + std::strerror(failure);
		return false;  // the child's exit is still reported through onExit
	}
	return true;
}

void PluginProcess::terminate(std::chrono::milliseconds grace)
{
	if (mPid <= 0)
		return;
	::kill(mPid, SIGTERM);
	const pid_t pid = mPid;
	mKillTimer.expires_after(grace);
	mKillTimer.async_wait([this, pid](const boost::system::error_code& ec) {
		if (!ec && mPid == pid)
			::kill(pid, SIGKILL);
	});
}

void PluginProcess::readOutput(const std::shared_ptr<OutputPipe>& pipe)
{
	asio::async_read_until(pipe->stream, pipe->buffer, '\n',
		[this, pipe](const boost::system::error_code& ec, std::size_t length) {
			if (ec && pipe->buffer.size() == 0)
				return;
			const std::size_t take = ec ? pipe->buffer.size() : length;
			std::string line(asio::buffers_begin(pipe->buffer.data()),
			                 asio::buffers_begin(pipe->buffer.data()) + static_cast<std::ptrdiff_t>(take));
			pipe->buffer.consume(take);
			while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
				line.pop_back();
			if (onOutput)
				onOutput(line, pipe->fromError);
			if (!ec)
				readOutput(pipe);
		});
}

void PluginProcess::waitForSignal()
{
	mChildSignals.async_wait([this](const boost::system::error_code& ec, int) {
		if (ec)
			return;
		reap();
		waitForSignal();
	});
}

void PluginProcess::reap()
{
	if (mPid <= 0)
		return;
	int status = 0;
	const pid_t done = ::waitpid(mPid, &status, WNOHANG);
	if (done != mPid)
		return;
	mPid = -1;
	mKillTimer.cancel();
	const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	if (onExit)
		onExit(exitStatus, describeStatus(status));
}

std::string PluginProcess::describeStatus(int waitStatus)
{
	if (WIFEXITED(waitStatus))
		return "exit status " + std::to_string(WEXITSTATUS(waitStatus));
	if (WIFSIGNALED(waitStatus))
		return "signal " + std::to_string(WTERMSIG(waitStatus)) + " (" + ::strsignal(WTERMSIG(waitStatus)) + ")";
	return "status " + std::to_string(waitStatus);
}
