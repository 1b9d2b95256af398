#include "plugin/players/PendingRequest.h"

bool PendingRequest::runUnlessOlderThan(Clock::duration inMaxAge, Clock::time_point inNow)
{
	if (inNow - handedOver > inMaxAge)
		return false;
	try
	{
		job();
	}
	catch (...)
	{
		// The job's own error; the jobs behind it still run.
	}
	return true;
}
