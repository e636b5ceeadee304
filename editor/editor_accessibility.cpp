// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/editor_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

// Offers Qt a plain widget accessible for two editor classes, picked by class name; a nullptr
// answer leaves the object to the other factories. installEditorAccessibility() registers this
// function, and its static flag keeps it from being registered twice.
QAccessibleInterface* plainEditorAccessible(const QString& className, QObject* object)
{
    if ((className != QLatin1String("SourceEditor") && className != QLatin1String("OutputPane")) || !object || !object->isWidgetType() || QAccessible::isActive())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
}

} // namespace

void installEditorAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(plainEditorAccessible);
}
