#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>

#include <QLabel>

namespace scrivio {

// How long a toast fades and stays.
struct ToastTiming {
    std::chrono::milliseconds fade{200};
    std::chrono::milliseconds visible{2000};
};

// The layer above every screen where toasts appear: short centred messages that fade in,
// stay two seconds and fade out. It lets every click through to the screen beneath.
class ToastOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ToastOverlay(QWidget *parent = nullptr, ToastTiming timing = {});

    // Replaces the toast on show, if any, at once.
    void showToast(const QString &text);
    // The toast on show, or null.
    QLabel *toast() const { return m_toast; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeToast();

    ToastTiming m_timing;
    QPointer<QLabel> m_toast;
};

} // namespace scrivio
