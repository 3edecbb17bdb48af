#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace scrivio {

// One running Scrivio per profile (the user's data folder), so that two runs never save over
// each other's scanned text. The first start listens on a local socket named after the profile;
// a later start hands its arguments to it and ends. A short-lived lock file in the profile
// makes the choice between two starts at the same moment; the lock and socket of a run that
// crashed are cleaned up, so they never block a start.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        First,      // this run owns the profile (also when it cannot listen for others)
        HandedOver, // another run owns it and has the arguments
    };

    explicit SingleInstance(QString profileFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    Role claim(const QStringList &arguments);

    // The local socket name for a profile: the same for every start with that profile,
    // different for another user's or another HOME's.
    static QString serverName(const QString &profileFolder);

signals:
    // A later start of the same profile, with its arguments.
    void anotherStart(const QStringList &arguments);

private:
    bool handOver(const QStringList &arguments);
    void listen();
    void accept();
    void receive(QLocalSocket *socket);

    const QString m_profileFolder;
    const QString m_name;
    QLocalServer *m_server = nullptr;
};

} // namespace scrivio
