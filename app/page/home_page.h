#pragma once

#include "navigation/page.h"

namespace scrivio {

// The screen people use all day; the launch screen hands over to it. It owns the pen link
// from its first frame until it goes away.
class HomePage : public Page {
    Q_OBJECT
public:
    explicit HomePage(QWidget *parent = nullptr);
    ~HomePage() override;

    void initState() override;

private:
    void afterFirstFrame();
};

} // namespace scrivio
