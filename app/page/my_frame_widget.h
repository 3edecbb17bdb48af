#pragma once

#include <QList>
#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

namespace scrivio {

// The search animation: 25 frames shown over 1200 ms, repeating, as wide as the space it
// gets and 10 high. To assistive technology it is an animation, busy while it runs, named by its
// accessible name. Its frames (2.7 MB of pixels) are read as it shows them and let go when it
// is hidden: the pairing screen is open for moments, the program all day.
class MyFrameWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrames = 25;
    static constexpr int kCycleMs = 1200;

    explicit MyFrameWidget(QWidget *parent = nullptr);

    int frame() const { return m_frame; }
    bool isRunning() const { return m_controller.state() == QAbstractAnimation::Running; }
    // The frame shown at a point of the cycle (progress 0 to 1).
    static int frameAt(qreal progress);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void tellBusyChanged();

    QVariantAnimation m_controller;
    QList<QPixmap> m_frames; // those shown since it was last hidden
    int m_frame = 0;
};

} // namespace scrivio
