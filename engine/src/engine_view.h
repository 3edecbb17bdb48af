#pragma once

#include <QPointer>
#include <QWidget>

namespace scrivio {

class Engine;

// Where the platform needs more than Qt's transient parent for a window opened from an
// embedded view to stay above the native parent (Windows: its owner window).
void makeOwnedByNativeParent(QWindow *window, WId nativeParent);

// The view the engine draws the app into: embedded in a native window of the host (an HWND
// on Windows, an X11 window elsewhere), or the top-level window itself.
class EngineView : public QWidget {
    Q_OBJECT
public:
    // physicalSize: in device pixels, as the host measures its window; the view's logical
    // size follows from the scale of its screen.
    EngineView(Engine &engine, QSize physicalSize);
    ~EngineView() override;

    void setContent(std::unique_ptr<QWidget> content);
    // Renders a frame now; while hidden, into an offscreen image.
    void renderFrame();

    // Makes the view a borderless native window, ready to be placed inside another.
    void prepareForNativeParent();
    // Puts the view inside the native window nativeParent, through a foreign window of Qt's
    // own: Qt then knows the parent, so the view takes its screen and scale from it, and maps
    // positions (dialogs, popups, tooltips) through it. The view takes the size the host
    // asked for, at the parent's scale; from then on the host keeps it filling its client
    // area, as it resizes the view's native window. Dialogs opened from the app belong to
    // the parent, as they would to a top-level view.
    // Embedding again in the same parent does nothing. False when the platform cannot embed.
    bool embedIn(WId nativeParent);
    // The native window the view is embedded in; 0 when it is a top-level window.
    WId nativeParent() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QSize logicalSize() const;

    Engine &m_engine;
    QSize m_physicalSize;
    QPointer<QWindow> m_nativeParent;
};

} // namespace scrivio
