#pragma once
// What a screen reader hears in a shown window: the controls it would land on
// without a name, each as "class objectName". By default the controls are
// those that take the focus; the parts a control names itself (the entry of a
// spin box, the list of a combo box, scroll bars) and menus are left out.

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QMenu>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>

#include <functional>

inline bool TakesFocus(QWidget* widget) {
    return widget->focusPolicy() != Qt::NoFocus;
}

inline QStringList UnnamedControls(QWidget* window,
                                   const std::function<bool(QWidget*)>& heard = TakesFocus) {
    QStringList unnamed;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!heard(widget) || !widget->isVisibleTo(window) || qobject_cast<QScrollBar*>(widget) ||
            qobject_cast<QMenu*>(widget))
            continue;
        QWidget* parent = widget->parentWidget();
        if (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent))
            continue;
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(widget);
        if (reader == nullptr || reader->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << widget->metaObject()->className() + QString(' ') + widget->objectName();
    }
    return unnamed;
}
