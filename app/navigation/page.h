#pragma once

#include "navigation/provider.h"

#include <QList>
#include <QWidget>

namespace scrivio {

class Navigator;

// A screen. initState runs once, after the screen has been placed in the screen tree, so
// that it can reach the notifiers above it and the navigator.
//
// To assistive technology a screen is a panel named by its accessible name (a screen sets it
// to its title): a screen reader says that name as the focus moves into the screen.
class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(QWidget *parent = nullptr);

    virtual void initState() {}

    Navigator *navigator() const;

    template<class T>
    T *provider() const
    {
        return findProvider<T>(this);
    }

protected:
    // Makes Tab go through these controls in this order, as they stand on the screen (and
    // Shift+Tab the other way), whenever they were made.
    static void setFocusOrder(const QList<QWidget *> &controls);
};

} // namespace scrivio
