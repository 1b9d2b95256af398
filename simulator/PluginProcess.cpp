#include "PluginProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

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

namespace
{
// A file descriptor that closes itself.
class OwnedFd
{
public:
	OwnedFd() = default;
	~OwnedFd() { reset(); }
	OwnedFd(const OwnedFd&) = delete;
	OwnedFd& operator=(const OwnedFd&) = delete;

	int get() const { return mFd; }
	int release() { return std::exchange(mFd, -1); }
	void reset(int fd = -1)
	{
		if (mFd >= 0)
			::close(mFd);
		mFd = fd;
	}

private:
	int mFd = -1;
};

struct Pipe
{
	OwnedFd read;
	OwnedFd write;
};

// In the child after the fork: no descriptor of the simulator (its listening socket, its
// connections, the other end of the pipes) reaches the plugin; the report pipe stays open
// until the exec. Only calls that are safe between fork and exec.
void closeOnExecFromDescriptor3()
{
#ifdef CLOSE_RANGE_CLOEXEC
	if (::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) == 0)
		return;
#endif
	const long limit = ::sysconf(_SC_OPEN_MAX);
	for (int fd = 3; fd < (limit > 0 ? limit : 1024); ++fd)
		::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

bool makePipe(Pipe& pipe, std::string& error)
{
	int fds[2];
	if (::pipe2(fds, O_CLOEXEC) != 0)
	{
		error = std::string("cannot create pipes: ") + std::strerror(errno);
		return false;
	}
	pipe.read.reset(fds[0]);
	pipe.write.reset(fds[1]);
	return true;
}
}

struct PluginProcess::ChildPipes
{
	Pipe out;
	Pipe err;
	Pipe report;  // the child writes errno here when it cannot change folder or execute
};

bool PluginProcess::start(const std::string& executable, const std::string& workingFolder,
                          const std::vector<std::string>& arguments, std::string& error)
{
	if (mPid > 0)
	{
		error = "the plugin is still running";
		return false;
	}
	// Every descriptor of a start that fails on the way is closed with the pipes.
	ChildPipes pipes;
	if (!makePipes(pipes, error))
		return false;
	const pid_t pid = startChild(pipes, executable, workingFolder, arguments, error);
	if (pid < 0)
		return false;
	return watchChild(pid, pipes, executable, workingFolder, error);
}

bool PluginProcess::makePipes(ChildPipes& pipes, std::string& error)
{
	return makePipe(pipes.out, error) && makePipe(pipes.err, error) && makePipe(pipes.report, error);
}

pid_t PluginProcess::startChild(ChildPipes& pipes, const std::string& executable, const std::string& workingFolder,
                                const std::vector<std::string>& arguments, std::string& error)
{
	std::vector<std::string> argv{executable};
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	std::vector<char*> rawArgv;
	for (std::string& argument : argv)
		rawArgv.push_back(argument.data());
	rawArgv.push_back(nullptr);

	const pid_t pid = ::fork();
	if (pid < 0)
	{
		error = std::string("cannot fork: ") + std::strerror(errno);
		return -1;
	}
	if (pid > 0)
		return pid;
	// The child. A process group of its own: Ctrl-C in the terminal reaches the simulator,
	// which ends the plugin as the application does, by closing its connection.
	::setpgid(0, 0);
	closeOnExecFromDescriptor3();
	::dup2(pipes.out.write.get(), STDOUT_FILENO);
	::dup2(pipes.err.write.get(), STDERR_FILENO);
	const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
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
	(void)!::write(pipes.report.write.get(), &failure, sizeof failure);
	::_exit(127);
}

bool PluginProcess::watchChild(pid_t pid, ChildPipes& pipes, const std::string& executable,
                               const std::string& workingFolder, std::string& error)
{
	pipes.out.write.reset();
	pipes.err.write.reset();
	pipes.report.write.reset();
	// The report pipe closes at the exec; before that, a failing child writes why.
	int failure = 0;
	ssize_t got;
	do
		got = ::read(pipes.report.read.get(), &failure, sizeof failure);
	while (got < 0 && errno == EINTR);
	mPid = pid;
	mPipes.clear();
	for (auto [pipe, fromError] : {std::pair{&pipes.out, false}, std::pair{&pipes.err, true}})
	{
		auto output = std::make_shared<OutputPipe>(mIo, pipe->read.release(), fromError);
		mPipes.push_back(output);
		readOutput(output);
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
