/*
 * Keeps the tag as a dynamic property on the widget itself, so no separate table needs cleaning
 * up.
 */
#include "platform/ui/ViewTag.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kTagProperty = "qm_tag";
}

void ViewTag::set(QWidget* view, int tag)
{
    if (view)
        view->setProperty(kTagProperty, tag);
}

int ViewTag::of(const QWidget* view)
{
    // A missing property converts to 0, so searching for tag 0 finds the first untagged widget.
    return view ? view->property(kTagProperty).toInt() : 0;
}

QWidget* ViewTag::find(QWidget* root, int tag)
{
    if (!root)
        return nullptr;
    if (of(root) == tag)
        return root;
    for (QObject* child : root->children()) {
        // Children that aren't widgets, such as layouts, are skipped.
        if (auto* w = qobject_cast<QWidget*>(child)) {
            if (QWidget* found = find(w, tag))
                return found;
        }
    }
    return nullptr;
}
