// What the module's windows tell a screen reader when a control comes to say something else
// (its accessible name or description), through one function. Qt passes such an event on only
// while a screen reader is active, which the offscreen platform never is: an observer lets the
// window tests see what would have been said.
#pragma once

#include <QAccessible>

class QObject;

// Sends the change of control's name or description (change: NameChanged,
// DescriptionChanged) to the screen reader, and to the observer when one is set.
void AnnounceChange(QObject* control, QAccessible::Event change);

using AnnouncementObserver = void (*)(QObject* control, QAccessible::Event change);
// Sets the observer (nullptr: none) and gives back the one before.
AnnouncementObserver ObserveAnnouncements(AnnouncementObserver observer);
