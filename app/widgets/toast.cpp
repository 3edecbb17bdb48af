#include "toast.h"

using namespace Qt::StringLiterals;

namespace scrivio {

Toast::Toast(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    // The text is set here, not by QLabel's constructor: while that runs, the object is still a
    // plain label to accessibility, which would remember it as one.
    setText(text);
    setObjectName(u"toast"_s);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setStyleSheet(u"QLabel { color: white; background-color: rgba(0, 0, 0, 230); border-radius: 5px;"
                  " padding: 15px 20px; font-size: 15px; }"_s);
}

} // namespace scrivio
