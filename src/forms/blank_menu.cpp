/*
 * Supplies the blank menu's table of commands with their captions and shortcuts, which
 * MenuShortcut searches in order for an entry matching both key and shift state.
 */
#include "forms/blank_menu.h"

#include "forms/key_press.h"

const std::vector<BlankMenuItem>& BlankMenuItems() {
  // Shift states are compared for equality, so PgUp with 0 runs Execute while Ctrl+PgUp runs
  // AttachAsA. Esc matches here only while the menu is active and enabled; otherwise it can fall
  // through to FormKey, which unbinds the blank.
  static const std::vector<BlankMenuItem> items = {
      {"miDuplicate", "Дубль бланка", vk::kInsert, 0, "Ins", tBlankCommand::Duplicate, false},
      {"miArchivate", "В архив", vk::kEnd, 0, "End", tBlankCommand::Archive, false},
      {"miAnnulate", "Аннулировать", vk::kDelete, 0, "Del", tBlankCommand::Annul, false},
      {"miPostpone", "Отложить", vk::kHome, 0, "Home", tBlankCommand::Postpone, false},
      {"miCancel", "В очередь открытых", vk::kEscape, 0, "Esc", tBlankCommand::ReturnToQueue,
       false},
      {"miAttachAsA", "Привязать как А", vk::kPageUp, kCtrlBit, "Ctrl+PgUp",
       tBlankCommand::AttachAsA, true},
      {"miAttachAsB", "Привязать как Б", vk::kPageDown, kCtrlBit, "Ctrl+PgDown",
       tBlankCommand::AttachAsB, false},
      {"miExecute", "Исполнить", vk::kPageUp, 0, "PgUp", tBlankCommand::Execute, true},
  };
  return items;
}
