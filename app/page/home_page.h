#pragma once

#include "navigation/page.h"

namespace scrivio {

// The screen people use all day; the launch screen hands over to it.
class HomePage : public Page {
    Q_OBJECT
public:
    explicit HomePage(QWidget *parent = nullptr);
};

} // namespace scrivio
