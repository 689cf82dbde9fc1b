// window_pictures: renders the blank window offscreen with a test blank bound, its main page
// and its history page, and the service order window empty, filled with the account panel
// showing, and during a talk, into PNG files of the folder given (scripts/window-pictures
// writes the README's pictures into docs/).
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
#include "service_window_world.h"
#include "test_blank_form.h"

namespace {
// grab() paints the whole rectangle; the screen shows only the window's region, here on a
// plain desktop.
bool SavePicture(QWidget& form, const std::string& folder, const char* name) {
  QApplication::processEvents();
  const std::string path = folder + "/" + name;
  QImage picture(form.size(), QImage::Format_RGB32);
  picture.fill(QColor(236, 236, 236));
  QPainter painter(&picture);
  painter.setClipRegion(form.mask());
  painter.drawPixmap(0, 0, form.grab());
  painter.end();
  const bool saved = picture.save(QString::fromStdString(path));
  std::printf("%s %s\n", saved ? "wrote" : "could not write", path.c_str());
  return saved;
}

bool BlankWindowPictures(const std::string& folder) {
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
  form.TabStrip()->setCurrentIndex(0);
  bool ok = SavePicture(form, folder, "blank_window_main.png");
  form.TabStrip()->setCurrentIndex(2);
  return SavePicture(form, folder, "blank_window_history.png") && ok;
}

// The service order window: a new order, the order filled in with its account shown, and the
// order during its talk.
bool ServiceWindowPictures(const std::string& folder) {
  constexpr tPTHandle kRecord = 500, kConnection = 0x8001;
  ServiceWindowWorld world;
  ExchangeModel& model = world.host.Model();
  TariffEngine& tariff = model.tariff.Engine();
  tariff.AddCurrency({0, "Рубль"});
  tariff.AddOrderable({"ПОВТОР", 1500, ""});
  tariff.AddOrderable({"СПРАВКА", 1600, ""});
  for (int32_t channel : {4, 17})
    model.AddChannel(channel, "7" + std::to_string(channel), "МГЛ", "исход");
  tServiceExMTF* blank = world.AddBlank(kRecord, 1275);
  blank->Show(1);
  TfmServiceExMTF& form = *world.form;
  bool ok = SavePicture(form, folder, "service_window_empty.png");

  blank->SetLocalPhones("111");
  blank->SetNumLKA(17);
  blank->SetDestPhones("88125550102");
  blank->SetNumLKB(4);
  blank->SetServNotes("ПОВТОР,СПРАВКА");
  blank->SetNotes("Перезвонить после 18:00");
  blank->Refresh();
  ok = SavePicture(form, folder, "service_window_filled.png") && ok;

  model.AddConnection(kConnection).state = 1;
  model.blanks[kRecord].connection = kConnection;
  blank->SetTalkStart(EncodeDateTime(2024, 3, 15, 10, 18, 25, 0));
  blank->SetTalkSeconds(125);
  blank->Refresh();
  blank->RefreshTalkInfo();
  return SavePicture(form, folder, "service_window_talk.png") && ok;
}
}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const std::string folder = argc > 1 ? argv[1] : "docs";
  ScopedScreen screen(1024, 768, 96);
  const bool blankWindow = BlankWindowPictures(folder);
  const bool serviceWindow = ServiceWindowPictures(folder);
  return blankWindow && serviceWindow ? 0 : 1;
}
