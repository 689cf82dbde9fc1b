// Announcing a control's changed name or description.
#include "forms/spoken_changes.h"

namespace {
AnnouncementObserver observer = nullptr;
}  // namespace

void AnnounceChange(QObject* control, QAccessible::Event change) {
  // The event can live on the stack because updateAccessibility uses it only during the call.
  QAccessibleEvent event(control, change);
  QAccessible::updateAccessibility(&event);
  if (observer) observer(control, change);
}

AnnouncementObserver ObserveAnnouncements(AnnouncementObserver next) {
  // Handing back the old observer lets a caller restore it.
  const AnnouncementObserver before = observer;
  observer = next;
  return before;
}
