#pragma once

#include "navigation/page.h"
#include "scrivio/platform/text_to_speech.h"
#include "state/language_choice.h"

#include <QList>

#include <optional>

namespace scrivio {

class RowList;
class TitleBar;

// The language list: the pen's recognition language (from the language list asset), or,
// given the engine's voices, the speech language with the voice that speaks it. A choice is
// stored as its record and returned as a LanguageChoice; the back arrow returns nothing.
class LandPage : public Page {
    Q_OBJECT
public:
    // Without voices, the list of scan languages; with them (also none), of speech languages.
    explicit LandPage(QString selectedName, std::optional<QList<platform::TtsVoice>> voices = std::nullopt,
                      QWidget *parent = nullptr);

    void initState() override;

    bool synthesisMode() const { return m_voices.has_value(); }
    // The rows, named in the interface language.
    const QList<LanguageChoice> &languages() const { return m_languages; }
    QString nameKey() const { return QStringLiteral("subname_") + m_uiLocale; }

    void _loadAsset();
    void _clickLanguageItem(int index);

protected:
    void changeEvent(QEvent *event) override;

private:
    void showRows();
    void retranslate();

    QString m_selectedName;
    std::optional<QList<platform::TtsVoice>> m_voices;
    QList<LanguageChoice> m_languages;
    QString m_uiLocale;
    TitleBar *m_titleBar;
    RowList *m_list;
};

} // namespace scrivio
