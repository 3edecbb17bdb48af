#include "toast.h"

#include "accessible_factory.h"
#include "theme/app_theme.h"

#include <QAccessibleWidget>

using namespace Qt::StringLiterals;

namespace scrivio {

namespace {

// A notification whose name and (read-only, unselectable) text are the toast's message. Screen
// readers speak a notification as it shows; Orca ignores an alert that is not a dialog.
class ToastAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ToastAccessible(Toast *toast)
        : QAccessibleWidget(toast, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? message() : QAccessibleWidget::text(kind);
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(int startOffset, int endOffset) const override
    {
        return message().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(message().size()); }
    void selection(int /*selectionIndex*/, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    QRect characterRect(int /*offset*/) const override { return QRect(); }
    int offsetAtPoint(const QPoint & /*point*/) const override { return -1; }
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
    QString attributes(int /*offset*/, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    QString message() const { return static_cast<Toast *>(widget())->text(); }
};

} // namespace

Toast::Toast(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    installAccessibleInterface<Toast, ToastAccessible>();
    // The text is set here, not by QLabel's constructor: while that runs, the object is still a
    // plain label to accessibility, which would remember it as one.
    setText(text);
    setObjectName(u"toast"_s);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    followTheme(this, [this] {
        const QColor box = appColors().toast;
        setStyleSheet(u"QLabel { color: %1; background-color: rgba(%2, %3, %4, 230); border-radius: 5px;"
                      " padding: 15px 20px; font-size: 15px; }"_s.arg(appColors().toastText.name())
                          .arg(box.red())
                          .arg(box.green())
                          .arg(box.blue()));
    });
}

} // namespace scrivio
