// window_pictures: renders the blank window offscreen with a test blank bound, its main page
// and its history page, into PNG files of the folder given (scripts/window-pictures writes
// the README's pictures into docs/).
#include <QApplication>
#include <QLineEdit>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTabBar>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scoped_screen.h"
#include "support/date_time.h"
#include "test_blank_form.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const std::string folder = argc > 1 ? argv[1] : "docs";
  ScopedScreen screen(1024, 768, 96);
  BlankWindowWorld world;
  TestBlank* blank = world.AddBlank(500, 1274, EncodeDateTime(2026, 12, 14, 9, 41, 0, 0), true);
  const struct {
    int day, hour, minute, second;
    const char* text;
  } entries[] = {
      {14, 9, 41, 12, "Бланк открыт оператором 12"},
      {14, 9, 42, 3, "Привязан вызов А: канал 17, абонент 2-41-77"},
      {14, 9, 44, 50, "Заказан разговор с 8-812-555-01-02"},
      {15, 10, 2, 7, "Бланк отложен"},
      {15, 10, 15, 31, "Вызов Б: канал 4, ответ абонента"},
  };
  for (const auto& e : entries)
    blank->History().Add(e.text, EncodeDateTime(2026, 12, e.day, e.hour, e.minute, e.second, 0));
  blank->Show(0);
  TestBlankForm& form = *world.form;
  form.edFirst->setText(ToQString("2-41-77"));
  form.edSecond->setText(ToQString("8-812-555-01-02"));
  form.edDate->setText(ToQString("14.12.2026"));
  QApplication::processEvents();

  bool ok = true;
  auto save = [&](int page, const char* name) {
    form.TabStrip()->setCurrentIndex(page);
    QApplication::processEvents();
    const std::string path = folder + "/" + name;
    // grab() paints the whole rectangle; the screen shows only the window's region, here on
    // a plain desktop.
    QImage picture(form.size(), QImage::Format_RGB32);
    picture.fill(QColor(236, 236, 236));
    QPainter painter(&picture);
    painter.setClipRegion(form.mask());
    painter.drawPixmap(0, 0, form.grab());
    painter.end();
    const bool saved = picture.save(QString::fromStdString(path));
    std::printf("%s %s\n", saved ? "wrote" : "could not write", path.c_str());
    ok = ok && saved;
  };
  save(0, "blank_window_main.png");
  save(2, "blank_window_history.png");
  return ok ? 0 : 1;
}
