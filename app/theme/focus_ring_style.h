#pragma once

#include <QProxyStyle>

namespace scrivio {

// The app's style: Fusion, with the keyboard focus drawn as a solid ring of kFocusRingWidth in
// focusRingColor() wherever a control draws its focus frame, and round focused push buttons
// and sliders, which Fusion marks only by a tint. Fusion's own frame is a faint line that can
// hardly be seen on the light bands the controls sit on.
class FocusRingStyle : public QProxyStyle {
    Q_OBJECT
public:
    FocusRingStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};

} // namespace scrivio
