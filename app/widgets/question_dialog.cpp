/*
 * Builds a question dialog, opens it without blocking and suspends the calling coroutine until the
 * dialog finishes. The event loop keeps running meanwhile, so the parent can be destroyed before
 * the answer arrives.
 */
#include "question_dialog.h"

#include "l10n/s.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace scrivio {

QCoro::Task<bool> askUser(QWidget *parent, QString question, QString objectName)
{
    // The parent owns the dialog and may delete it during the wait; the QPointer then turns null,
    // which the check after co_await depends on.
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(question);
    dialog->setAccessibleName(question);
    auto *layout = new QVBoxLayout(dialog);
    auto *text = new QLabel(question, dialog);
    text->setWordWrap(true);
    auto *cancel = new QPushButton(S::current().text_cancel(), dialog);
    auto *confirm = new QPushButton(S::current().text_confirm(), dialog);
    confirm->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addWidget(text);
    layout->addLayout(buttons);
    confirm->setFocus();
    dialog->open();
    // Deleted once the answer is in: the finished signal reaches this coroutine queued, after a
    // deletion on close would already have taken the dialog away.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return false;
    // Accepting or rejecting only hides the dialog, so without this each question would leave one
    // behind under its parent.
    dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

} // namespace scrivio
