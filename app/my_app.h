#pragma once

#include "utils/ticker.h"

#include <QStringList>
#include <QWidget>

#include <chrono>

namespace scrivio {

class Announcer;
class BLEResultProvider;
class BLEStateProvider;
class IdleMemoryTrim;
class LanguageProvider;
class Navigator;
class PenLinkOwner;
class ReadingLook;
class ScanLibrary;
class ScannedSession;
class ToastOverlay;
class TypeIntoAppsProvider;

struct AppOptions {
    // How long the launch screen stays before the home screen replaces it.
    std::chrono::milliseconds launchDuration = std::chrono::seconds(3);
    // The launch screen's timer: a precise one, so that the three seconds are never fewer.
    TickerFactory launchTicker = makePreciseQtTicker;
};

// The app root: the shared notifiers above every screen, the owner of the pen link that feeds
// them, the app-wide configuration, the screen stack and, above it, the overlay for toasts; the
// announcer that tells assistive technology of new scans; and the memory trim that screens poke
// after large work.
class MyApp : public QWidget {
    Q_OBJECT
public:
    static const QStringList kSupportedLocales;

    explicit MyApp(AppOptions options = {}, QWidget *parent = nullptr);
    ~MyApp() override;

    LanguageProvider *languageProvider() const { return m_languageProvider; }
    BLEStateProvider *bleStateProvider() const { return m_bleStateProvider; }
    BLEResultProvider *bleResultProvider() const { return m_bleResultProvider; }
    TypeIntoAppsProvider *typeIntoAppsProvider() const { return m_typeIntoAppsProvider; }
    ReadingLook *readingLook() const { return m_readingLook; }
    // Every scan kept; none without an application data folder.
    ScanLibrary *scanLibrary() const { return m_library; }
    PenLinkOwner *penLink() const { return m_penLink; }
    Navigator *navigator() const { return m_navigator; }
    ToastOverlay *overlay() const { return m_overlay; }
    Announcer *announcer() const { return m_announcer; }
    // The saved scanned text; none when the platform has no data folder.
    ScannedSession *session() const { return m_session; }

    // The locale resolution: logs the locale it is given and keeps it unchanged.
    static QString resolveLocale(const QString &locale);

    // Another start of the same profile handed its arguments over: they are logged (the app
    // reads no arguments) and the window comes to the front.
    void anotherStart(const QStringList &arguments);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Applies the configuration for the current locale; every screen retranslates.
    void applyConfiguration();
    // The scan library at path, pruned as the settings keep scans; the pen link keeps scans there.
    void openScanLibrary(const QString &path);

    LanguageProvider *m_languageProvider;
    BLEStateProvider *m_bleStateProvider;
    BLEResultProvider *m_bleResultProvider;
    TypeIntoAppsProvider *m_typeIntoAppsProvider;
    ReadingLook *m_readingLook;
    PenLinkOwner *m_penLink;
    Navigator *m_navigator;
    ToastOverlay *m_overlay;
    Announcer *m_announcer;
    IdleMemoryTrim *m_memoryTrim;
    ScannedSession *m_session = nullptr;
    ScanLibrary *m_library = nullptr;
};

} // namespace scrivio
