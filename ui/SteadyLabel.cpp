#include "ui/SteadyLabel.h"

#include <QEvent>

TSteadyLabel::TSteadyLabel(int width, QWidget* parent) : QLabel(parent) {
    setFixedWidth(width);
}

// The height is measured when the label is shown, dressed as it will be (its
// frame, the style's margins), and again whenever its font or style changes.
bool TSteadyLabel::event(QEvent* event) {
    const bool handled = QLabel::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        FitHeight();
        break;
    default:
        break;
    }
    return handled;
}

// A line as the label would show it, frame and margins included. A line that
// mixes the scripts takes the highest ascent and the deepest descent of their
// fonts, so it is at least as tall as a line of either.
void TSteadyLabel::FitHeight() {
    const QString shown = text();
    setText(QString::fromUtf16(u"Ag\u603b\u89c8"));
    const int height = sizeHint().height();
    setText(shown);
    setFixedHeight(height);
}
