#pragma once

#include <QObject>
#include <QString>

namespace scrivio {

// The interface locale: a bare language code such as "en" or "ja".
class LanguageProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QString &locale() const { return m_locale; }
    // Stores the locale and notifies, also when it is unchanged.
    void changeLanguage(const QString &locale);

signals:
    void changed();

private:
    QString m_locale = QStringLiteral("en");
};

} // namespace scrivio
