#pragma once
// What a screen reader names a window's fields by: the label attached to a
// field (its buddy, a sibling, as the accessibility bridge reports it as the
// field's Label relation) or a name of the field's own.
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

namespace QuorvelTest {

// The text of the label the bridge gives as `field`'s Label relation; empty
// for none.
inline QString AttachedLabel(QWidget* field)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
    if (!accessible)
        return QString();
    for (const auto& [other, relation] : accessible->relations(QAccessible::Label)) {
        if (auto* label = qobject_cast<QLabel*>(other->object()))
            return label->text();
    }
    return QString();
}

// Whether `widget` takes input or shows data a reader moves through: an edit,
// a combo or spin box, a text area, a list or a table; not a part of one of
// those (a combo's list, a spin box's edit, a table's header).
inline bool IsField(QWidget* widget)
{
    if (qobject_cast<QHeaderView*>(widget))
        return false;
    for (QObject* above = widget->parent(); above; above = above->parent()) {
        if (qobject_cast<QComboBox*>(above) || qobject_cast<QAbstractSpinBox*>(above)
            || qobject_cast<QAbstractItemView*>(above))
            return false;
    }
    return qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget)
           || qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QPlainTextEdit*>(widget)
           || qobject_cast<QTextEdit*>(widget) || qobject_cast<QAbstractItemView*>(widget);
}

// The fields under `root` that a screen reader could name by nothing: no
// label attached and no name of their own. Each by its object name, or its
// class where it has none.
inline QStringList UnnamedFields(const QWidget& root)
{
    QStringList unnamed;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (!IsField(widget) || !widget->accessibleName().isEmpty() || !AttachedLabel(widget).isEmpty())
            continue;
        unnamed << (widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                   : widget->objectName());
    }
    return unnamed;
}

} // namespace QuorvelTest
