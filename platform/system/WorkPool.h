#pragma once
// The threads that run the app's own long work: decoding, inference, history
// reads and writes, library scans. It is a pool of its own, not Qt's global
// one, because Qt's image scaling and format conversion split their work
// over the global pool and the UI thread waits for those pieces; a pool full
// of a one-second erase would stall every smooth redraw until the erase ends.
//
// shared() is created on first use with at least two threads and lives until
// exit; waitForDone() on it is how tests and shutdown wait for the work.

#include <QThreadPool>

class WorkPool {
public:
    static QThreadPool& shared();
};
