#include "app/accessibleroles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include "controls/dbnavigator.h"
#include "picturearea/image.h"

namespace {

// Asked for each class of an object from its own upwards, before Qt's own factory for the
// same class: the plain QWidget step is reached only by widgets that Qt has no role for.
QAccessibleInterface* RoleFor(const QString& className, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr) return nullptr;
  if (className == QLatin1String(TImage::staticMetaObject.className())) {
    return new QAccessibleWidget(widget, QAccessible::Graphic);
  }
  if (className == QLatin1String(TDBNavigator::staticMetaObject.className())) {
    return new QAccessibleWidget(widget, QAccessible::ToolBar);
  }
  if (className == QLatin1String("QWidget") && widget->isWindow()) {
    return new QAccessibleWidget(widget, QAccessible::Window);
  }
  return nullptr;
}

}  // namespace

void InstallAccessibleRoles() { QAccessible::installFactory(RoleFor); }
