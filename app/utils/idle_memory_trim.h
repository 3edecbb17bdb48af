#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace scrivio {

// Gives the memory that freed buffers leave with the C library back to the system once the
// program has been quiet for a while after work with large ones (a scan into a long text, the
// text restored at start, the voice list). glibc keeps freed memory for reuse, and after a large
// block is freed it serves blocks up to that size from its heap too: that makes a burst of
// scans cheap, but would hold megabytes all day after it. Elsewhere there is nothing to do.
class IdleMemoryTrim : public QObject {
    Q_OBJECT
public:
    explicit IdleMemoryTrim(std::chrono::milliseconds quiet, QObject *parent = nullptr);
    // The same with another way to give the memory back (tests count the trims).
    IdleMemoryTrim(std::chrono::milliseconds quiet, std::function<void()> trim, QObject *parent = nullptr);

    // Work with large buffers happened: the memory goes back once `quiet` passes without more.
    // Cheap enough for every change of the text: it only moves the deadline, and a flood of
    // pokes gives one trim after its end.
    void poke();

private:
    void checkQuiet();

    std::chrono::milliseconds m_quiet;
    std::function<void()> m_trim;
    QTimer m_timer;
    QElapsedTimer m_sinceLastPoke;
};

} // namespace scrivio
