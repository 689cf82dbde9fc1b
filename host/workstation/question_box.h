// The workstation's question before it ends an order, as the module asks before its own
// archive or annulment: a warning with OK and Cancel, OK first, that answers Cancel by itself
// after ten seconds and counts them down in its title.
#pragma once

#include <QString>

class QWidget;

// Whether the operator answered OK.
bool AskBeforeEnding(QWidget* parent, const QString& question, int seconds = 10);
