#include "speed_dialog.h"

#include "l10n/s.h"
#include "state/speech_controller.h"
#include "utils/logger_utils.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace scrivio {

void openSpeedDialog(QWidget *parent, SpeechController *speech)
{
    auto *dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(S::current().text_speech_speed());
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(S::current().text_speech_speed(), dialog);
    auto *slider = new QSlider(Qt::Horizontal, dialog);
    slider->setObjectName(u"speedSlider"_s);
    slider->setAccessibleName(S::current().text_speech_speed());
    slider->setRange(0, 10);
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setValue(qRound(speech->playSpeed() * 10));
    slider->setMinimumWidth(280);
    // The speed as the engines take it: a share of the voice's range, the middle its normal
    // speed. Said with the slider too, so that a screen reader hears more than the step.
    auto *value = new QLabel(dialog);
    value->setObjectName(u"speedValue"_s);
    const auto showValue = [slider, value] {
        const QString text = S::current().text_speed_value(slider->value() * 10);
        value->setText(text);
        slider->setAccessibleDescription(text);
    };
    showValue();
    QObject::connect(slider, &QSlider::valueChanged, dialog, [showValue](int step) {
        LoggerUtils::d(u"changed: "_s + QString::number(step / 10.0));
        showValue();
    });
    auto *sample = new QPushButton(S::current().text_speed_sample(), dialog);
    sample->setObjectName(u"speedSampleButton"_s);
    sample->setAutoDefault(false); // Enter on the slider confirms
    const QPointer<SpeechController> reader(speech);
    QObject::connect(sample, &QPushButton::clicked, dialog, [reader, slider] {
        if (reader)
            reader->playSample(S::current().text_speed_sample_text(), slider->value() / 10.0);
    });
    // Cancel on the left and Confirm on the right, flush right, on every platform: a
    // QDialogButtonBox would follow the platform's order, which puts Confirm first on Windows.
    // Created in that order, so that Tab goes from the slider to the sample, Cancel, then Confirm.
    auto *cancel = new QPushButton(S::current().text_cancel(), dialog);
    auto *confirm = new QPushButton(S::current().text_confirm(), dialog);
    confirm->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(dialog, &QDialog::accepted, dialog, [reader, slider] {
        if (reader)
            reader->_setTTSSpeed(slider->value() / 10.0);
    });
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(value, 1);
    valueRow->addWidget(sample);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addWidget(title);
    layout->addWidget(slider);
    layout->addLayout(valueRow);
    layout->addLayout(buttons);
    slider->setFocus();
    dialog->open();
}

} // namespace scrivio
