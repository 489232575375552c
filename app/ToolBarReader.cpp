#include "app/ToolBarReader.h"

#include <QAccessibleWidget>
#include <QToolBar>

namespace {
QAccessibleInterface* ToolBarByName(const QString& className, QObject* object) {
    if (className != QLatin1String("QToolBar") || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::ToolBar);
}
} // namespace

void HearToolBarsByName() {
    // Installed once however often it is called; the factories installed last
    // are asked first, so this one comes before Qt's own.
    QAccessible::installFactory(ToolBarByName);
}
