// The operator's commands on the blank that the window shows: archive, annul, postpone,
// execute, duplicate, return to the open queue and attach a call as party A or B. Each
// checks with the blank, asks the operator where the command needs it, and runs the
// blank's operation; the window supplies the question dialog.
#pragma once

#include <functional>
#include <string>

class tBlankWindow;

enum class tBlankCommand {
  Archive,
  Annul,
  Postpone,
  Execute,
  Duplicate,
  ReturnToQueue,
  AttachAsA,
  AttachAsB,
};

// Asks the operator a yes-or-no question; true only for yes.
using tConfirm = std::function<bool(const std::string& question)>;

// Runs a command on the window's blank. Nothing happens when no blank is bound or it is
// shown read-only; otherwise the window first commits its input into the blank.
void RunBlankCommand(tBlankWindow& window, tBlankCommand command, const tConfirm& confirm);
