#pragma once

#include <functional>

// SIGTERM, SIGINT and SIGHUP during a run without the editor: the handler only notes
// the signal and wakes the event loop through a pipe; onSignal then runs there, on the
// one thread, where it may cancel the run. A second signal while the first is being
// handled ends the program at once, as if nothing were caught, so a run that cannot
// stop is never left unkillable by Ctrl+C.
void CatchTerminationSignals(std::function<void(int)> onSignal);
// Back to the default actions; the pipe is closed.
void ReleaseTerminationSignals();
// The first signal caught since CatchTerminationSignals, 0 when none.
int CaughtTerminationSignal();
