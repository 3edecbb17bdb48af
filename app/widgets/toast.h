#pragma once

#include <QLabel>

namespace scrivio {

// The message of one toast. Assistive technology meets it as an alert that carries the text,
// which a screen reader announces as it shows.
class Toast : public QLabel {
    Q_OBJECT
public:
    Toast(const QString &text, QWidget *parent);
};

} // namespace scrivio
