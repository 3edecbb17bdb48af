#pragma once

#include "navigation/page.h"
#include "utils/ticker.h"

#include <QPixmap>

#include <chrono>
#include <memory>

class QLabel;

namespace scrivio {

// The launch screen: the logo at the window's size, then the home screen.
class MyHomePage : public Page {
    Q_OBJECT
public:
    static constexpr const char *kLogoAsset = "assets/images/ic_logo_windows.png";

    explicit MyHomePage(std::chrono::milliseconds launchDuration, TickerFactory tickers = makePreciseQtTicker,
                        QWidget *parent = nullptr);

    void initState() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Applies the stored interface language.
    void _initLanguage();
    // On a first start, stores the default language id of the interface language.
    void _checkSelectLanguage();
    void _openHomePage();
    void scaleLogo();

    std::chrono::milliseconds m_launchDuration;
    TickerFactory m_tickers;
    std::unique_ptr<Ticker> m_handOver;
    QPixmap m_logo;
    QLabel *m_image;
    bool m_selectLanguageCheckStarted = false;
};

} // namespace scrivio
