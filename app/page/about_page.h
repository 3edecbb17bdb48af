#pragma once

#include "navigation/page.h"

#include <QCoro/QCoroTask>

class QLabel;

namespace scrivio {

class LinkButton;
class TitleBar;

// The program's name, version, copyright and web site, and its two agreements.
class aboutPage : public Page {
    Q_OBJECT
public:
    explicit aboutPage(QWidget *parent = nullptr);

    QString versionText = QStringLiteral("1.0.0");

    void _initVersion();
    // Opens the agreement file of the asset bundle (assets/agreement/...); only the end of
    // the asset name says which. Without an asset bundle it logs and opens nothing.
    QCoro::Task<> _openAgreementPage(QString assetName);
    // Where the agreement of that asset name lies, with native separators; "" when no asset
    // bundle is registered.
    static QString agreementPath(const QString &assetName);

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    QCoro::Task<> openWebSite();

    TitleBar *m_titleBar;
    QLabel *m_name;
    QLabel *m_version;
    QLabel *m_copyright;
    LinkButton *m_url;
    LinkButton *m_agreement;
    LinkButton *m_policy;
};

} // namespace scrivio
