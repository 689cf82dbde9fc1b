// Secondary text of the workstation (hints, the empty work area's caption): quieter than the
// rest, yet readable, unlike Qt's disabled grey, which falls below a 4.5:1 contrast.
#pragma once

class QLabel;

void MakeQuiet(QLabel* label);
