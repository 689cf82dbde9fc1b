// The built-in texts of the message table and the module's shared table. The texts are
// Windows-1251 literals; their leading and trailing blanks are part of the text.
#include "support/message_table.h"

namespace {

// Supplies numbered message texts that can be replaced at run time. The constant list pairs entry
// numbers with literals; Reset copies them into a table's own strings, where Text reads and
// SetText overwrites them. The free functions at the end do the same on one table shared by the
// whole program, so a replaced text is seen by every later reader of it.
struct BuiltIn {
  int entry;
  const char* text;
};

// Entries not listed (15 to 49, 95 to 99) are empty.
constexpr BuiltIn kBuiltIn[] = {
    {1, "Кредит"},
    {2, "--Вызывающая сторона----"},
    {3, " Стоим.заказа: "},
    {4, " Макс.длит.: "},
    {5, "неогр."},
    {6, "%4d:%2.2dс."},
    {7, "  Разговор "},
    {8, "%4d:%2.2dс."},
    {9, "АКТИВЕН"},
    {10, "ПРОСМОТР"},
    {11, "ДЕБЕТ"},
    {12, "КРЕДИТ"},
    {13, "БЕЗЛИМИТ"},
    {14, "Обычный,Парольный,Служебный,Государ.,Вне_очереди"},
    {50, "ВНИМАНИЕ !"},
    {51, "ОШИБКА !!"},
    {52, "Информация"},
    {53, "Подтвердите .."},
    {54, "Да"},
    {55, "Нет"},
    {56, "OK"},
    {57, "Отмена"},
    {58, "&Справка"},
    {59, "Справка не доступна"},
    {60, "Помощь"},
    {61, "Прервать"},
    {62, "Повтор"},
    {63, "Пропустить"},
    {64, "Все"},
    {65, "Нет для всех"},
    {66, "Да для всех"},
    {67, "Авторизация"},
    {68, "Введите необходимые параметры авторизации."},
    {69, "Ответить"},
    {70, "Вызвать"},
    {71, "РМТ"},
    {72, "Оператор"},
    {73, "Громкость"},
    {74, "Системная ошибка"},
    {75, "Неизвестная функция"},
    {76, "Функция не реализована"},
    {77, "Неверные параметры функции"},
    {78, "Подсистема тарификации не инициализирована"},
    {79, "Истек тайм-аут ожидания завершения операции"},
    {80, "Нет данных"},
    {81, "Неудалось открыть ключ настроек Bromvel"},
    {82, "Ошибка при чтении ключа настроек Bromvel"},
    {83, "Неизвестная ошибка. Error: %d(0x%x)"},
    {84, "Подсистема тарификации уже инициализирована"},
    {85, "Неудалось открыть ключ настроек драйвера"},
    {86, "Ошибка при чтении ключа настроек драйвера"},
    {87, "Неудалось загрузить Merlon"},
    {88, "Неверный формат Merlon"},
    {89, "Неудалось загрузить драйвер"},
    {90, "Неверный формат драйвера"},
    {91, "Ошибка при обращении к очереди драйвера"},
    {92, "Ошибка при обращении к очереди Merlon"},
    {93, "Неизвестная ошибка Bromvel. Error: %d(0x%x)"},
    {94, "Неизвестная ошибка тарификации! Индекс базы %d. Код: %d(0x%x)"},
    {100, "Конференц-связь"},
};

// Both bounds are inclusive. Text and SetText rely on this check before subtracting kFirst to get
// an array index.
bool inTable(int k) { return k >= MessageTable::kFirst && k <= MessageTable::kLast; }

}  // namespace

MessageTable::MessageTable() { Reset(); }

// Returns the text as stored, with placeholders such as %4d unexpanded. The reference leads into
// the table and shows later changes, so copy the text to keep it. The static empty string gives
// numbers outside the table something lasting to refer to.
const std::string& MessageTable::Text(int k) const {
  static const std::string empty;
  return inTable(k) ? entries_[k - kFirst] : empty;
}

// A number outside the table is ignored without notice.
void MessageTable::SetText(int k, std::string_view text) {
  if (inTable(k)) entries_[k - kFirst].assign(text);
}

// Covers every entry, so replaced texts are lost and those without a built-in text become empty.
void MessageTable::Reset() {
  for (int k = kFirst; k <= kLast; ++k) entries_[k - kFirst].assign(BuiltInText(k));
}

// Searches the list by number, so its order and gaps do not matter; if a number were listed twice,
// the first would win.
std::string_view MessageTable::BuiltInText(int k) {
  for (const BuiltIn& b : kBuiltIn)
    if (b.entry == k) return b.text;
  return {};
}

MessageTable& Messages() {
  // Built with the built-in texts on the first call; the language guarantees a single
  // initialization even when threads arrive together.
  static MessageTable table;
  return table;
}

const std::string& MessageText(int k) { return Messages().Text(k); }
void SetMessageText(int k, std::string_view text) { Messages().SetText(k, text); }
