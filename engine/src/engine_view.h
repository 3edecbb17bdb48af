#pragma once

#include <QWidget>

namespace scrivio {

class Engine;

// The view the engine draws the app into: on Windows a native child window that the host
// embeds, elsewhere the top-level window itself.
class EngineView : public QWidget {
    Q_OBJECT
public:
    EngineView(Engine &engine, QSize logicalSize);

    void setContent(std::unique_ptr<QWidget> content);
    // Renders a frame now; while hidden, into an offscreen image.
    void renderFrame();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Engine &m_engine;
};

} // namespace scrivio
