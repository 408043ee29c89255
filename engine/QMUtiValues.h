#pragma once
// The process-wide busy flag. isProcessingImg is true from the start of an
// erase or HD run until its result is on screen; the overlays ignore touches
// and the tool buttons refuse to switch while it is set. Only the main thread
// writes it; it is atomic so that a background reader never sees a torn value.

#include <atomic>

class QMUtiValues {
public:
    static QMUtiValues& shared();

    std::atomic<bool> isProcessingImg{false};

private:
    QMUtiValues() = default;
    QMUtiValues(const QMUtiValues&) = delete;
    QMUtiValues& operator=(const QMUtiValues&) = delete;
};
