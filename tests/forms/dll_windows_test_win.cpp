// The DLL's windows under wine, through the module's entry points as a workstation loads it:
// the host window handed to PT_Initialize owns the module's window, an order shown through
// PTM_BLANK_SHOW fills its native controls, the operator drives it with keys only (key messages
// through the thread's queue: no mouse event), and everything is read back through the controls by their component names
// (GetWindowText, the lists' items, the enabled state). With PT_WIN32_PICTURES set, pictures
// of the windows (BitBlt of wine's null display) are written there as BMP files
// (scripts/win32-pictures turns them into docs/win32_*.png).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "exchange/pt_host.h"
#include "forms/form_controls_win.h"
#include "forms/form_text_win.h"
#include "messages/message_catalogue.h"
#include "paying_account.h"
#include "protocol/message_codes.h"
#include "protocol/window_messages.h"
#include "scenario/order_scenario.h"
#include "store/tariff_engine.h"
#include "support/date_time.h"
#include "support/fpu_state.h"
#include "support/text.h"

namespace {
constexpr tPTHandle kRecord = 0x5001, kSession = 0x6001;
constexpr int64_t kBlankId = 0x200000457;

// The messages of the thread, as the host's loop runs them, until none is left for a while.
void Pump(int quietRounds = 3) {
  for (int quiet = 0; quiet < quietRounds;) {
    MSG msg;
    bool any = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      any = true;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    quiet = any ? 0 : quiet + 1;
    Sleep(2);
  }
}

struct Search {
  const std::string& name;
  HWND found;
};

BOOL CALLBACK MatchChild(HWND hwnd, LPARAM data) {
  auto* s = reinterpret_cast<Search*>(data);
  if (ComponentNameOf(hwnd) != s->name) return TRUE;
  s->found = hwnd;
  return FALSE;
}

BOOL CALLBACK MatchShownTopLevel(HWND hwnd, LPARAM data) {
  if (!IsWindowVisible(hwnd)) return TRUE;
  return MatchChild(hwnd, data);
}

HWND FindNamed(HWND parent, const std::string& name) {
  Search search{name, nullptr};
  EnumChildWindows(parent, MatchChild, LPARAM(&search));
  return search.found;
}

// A top-level window of this thread by its component name, shown.
HWND TopLevel(const std::string& name) {
  Search search{name, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), MatchShownTopLevel, LPARAM(&search));
  return search.found;
}

std::string TextOf(HWND hwnd) {
  std::wstring text(size_t(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(size_t(GetWindowTextW(hwnd, text.data(), int(text.size()))));
  return Cp1251Of(text);
}

std::vector<std::string> ItemsOf(HWND list) {
  std::vector<std::string> items;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) {
    std::wstring text(size_t(SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0)) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(text.data()));
    text.resize(text.size() - 1);
    items.push_back(Cp1251Of(text));
  }
  return items;
}

std::string Focused() { return ComponentNameOf(GetFocus()); }

// A key as the operator presses it, with its shift state held around it: its key messages
// go to the control with the focus and are taken from the thread's queue, where the module's
// keyboard hook sees them, as wine needs it where several programs share one desktop (input
// sent with SendInput goes to whichever window is in front of it).
void Key(WORD vk, bool shift = false, bool ctrl = false, bool alt = false) {
  BYTE saved[256], held[256];
  GetKeyboardState(saved);
  std::memcpy(held, saved, sizeof(held));
  held[VK_SHIFT] = shift ? 0x80 : 0;
  held[VK_CONTROL] = ctrl ? 0x80 : 0;
  held[VK_MENU] = alt ? 0x80 : 0;
  held[vk] = 0x80;
  SetKeyboardState(held);
  HWND target = GetFocus() ? GetFocus() : GetActiveWindow();
  const LPARAM scan = LPARAM(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16;
  PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, scan | 1 | (alt ? 1 << 29 : 0));
  Pump();
  held[vk] = 0;
  SetKeyboardState(held);
  target = GetFocus() ? GetFocus() : GetActiveWindow();
  PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, vk, scan | 1 | (3u << 30));
  Pump();
  SetKeyboardState(saved);
}

// Digits and Latin letters, as the keys that carry them.
void Type(const char* text) {
  for (const char* c = text; *c; ++c) Key(WORD(UpperChar(*c)));
}

// Runs the action once a module's modal window of that name shows: it opens inside the key
// that the test presses, so a timer of the thread looks for it.
std::function<void(HWND)>& pendingModal() {
  static std::function<void(HWND)> action;
  return action;
}
std::string& pendingModalName() {
  static std::string name;
  return name;
}
void CALLBACK LookForModal(HWND, UINT, UINT_PTR id, DWORD) {
  HWND modal = TopLevel(pendingModalName());
  if (!modal || !pendingModal()) return;
  KillTimer(nullptr, id);
  auto action = std::move(pendingModal());
  pendingModal() = nullptr;
  action(modal);
}

void WhenModal(const std::string& name, std::function<void(HWND)> action) {
  pendingModalName() = name;
  pendingModal() = std::move(action);
  SetTimer(nullptr, 0, 20, LookForModal);
}

// The window as the screen shows it, its region only, on a plain desktop: a BMP file in the
// folder PT_WIN32_PICTURES names; nothing without it.
void SavePicture(HWND hwnd, const char* name) {
  const char* folder = std::getenv("PT_WIN32_PICTURES");
  if (!folder || !*folder) return;
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump();
  RECT r;
  GetWindowRect(hwnd, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC source = GetWindowDC(hwnd);
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, w, h, source, 0, 0, SRCCOPY);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  if (GetWindowRgn(hwnd, region) != ERROR) {
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (!PtInRegion(region, x, y)) pixels[y * w + x] = 0xECECEC;
  }
  DeleteObject(region);
  const std::string path = std::string(folder) + "/" + name + ".bmp";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
    file.bfSize = file.bfOffBits + DWORD(w * h * 4);
    std::fwrite(&file, sizeof(file), 1, f);
    std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, f);
    std::fwrite(bits, size_t(w) * size_t(h) * 4, 1, f);
    std::fclose(f);
    std::printf("wrote %s\n", path.c_str());
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(hwnd, source);
}

class DllWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ExchangeModel& model = host.Model();
    TariffEngine& tariff = model.tariff.Engine();
    AddPayingAccount(tariff, 1, "111", 1234 * 10000);
    tariff.AddOrderable({"X", 1500, ""});
    tariff.AddOrderable({"Y", 1600, ""});
    model.tariff.UseEngine();
    model.AddChannel(4, "7004", "МГЛ", "исход");
    model.AddChannel(5, "7005", "МГЛ", "исход");
    model.routes["111"] = {{4}, "111"};
    model.routes["84951234567"] = {{5}, "84951234567"};
    ExchangeModel::BlankRecord& record = model.AddBlank(kRecord);
    record.blankId = kBlankId;
    record.orderNo = 1275;
    record.orderTime = EncodeDateTime(2024, 3, 15, 10, 0, 0, 0);
    // The workstation's main window, which the module's windows stand over.
    hostWindow = CreateWindowExW(0, L"STATIC", WideOf("Рабочее место").c_str(), WS_POPUP | WS_VISIBLE, 0, 0, 1024,
                                 768, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hostWindow, nullptr);
    ASSERT_EQ(host.Initialize(uint32_t(uintptr_t(hostWindow))).result, 1);
    Pump();
  }
  void TearDown() override {
    host.Finalize();
    DestroyWindow(hostWindow);
  }

  // Opens an order (a stored one when text is given) and shows it in the module's window.
  tPTHandle OpenAndShow(const char* text = nullptr, int32_t mode = 1) {
    const tPTHandle blank = text ? OrderScenario::OpenBlank(host, kRecord, kSession, kBlankId, text)
                                 : OrderScenario::OpenBlank(host, kRecord, kSession, kBlankId);
    EXPECT_NE(blank, 0u);
    BlockBuilder show = BlockBuilder::ToModule(PTM_BLANK_SHOW);
    show.SetInt("mode", mode);
    EXPECT_TRUE(host.Send(blank, PTM_BLANK_SHOW, show).result);
    windowHandle = uint32_t(show.Int("window"));
    Pump();
    window = TopLevel("fmServiceExMTF");
    return blank;
  }
  HWND Control(const char* name) { return FindNamed(window, name); }
  std::string Text(const char* name) { return TextOf(Control(name)); }
  std::string Stored(tPTHandle blank) {
    BlockBuilder save = BlockBuilder::ToModule(PTM_BLANK_SAVE_DATA, 4000);
    save.SetInt("dataSize", 4000);
    EXPECT_TRUE(host.Send(blank, PTM_BLANK_SAVE_DATA, save).result);
    return save.Text("data");
  }
  bool Told(uint32_t code) {
    return host.GetTrace().Last(MessageName(MessageDirection::ToHost, code)) != nullptr;
  }

  PtHost host{PT_SERVICE_MODULE};
  HWND hostWindow = nullptr;
  HWND window = nullptr;
  uint32_t windowHandle = 0;
};
}  // namespace

TEST_F(DllWindowTest, AStoredOrderShowsInTheWindowTheHostWindowOwns) {
  const tPTHandle blank = OpenAndShow("localPhones=111\r\ndestPhones=84951234567\r\nServNotes=X,Y\r\n", 0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(uint32_t(uintptr_t(window)), windowHandle);
  EXPECT_EQ(GetWindow(window, GW_OWNER), hostWindow);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(Text("edLocPhones"), "111");
  EXPECT_EQ(Text("edDestPhones"), "84951234567");
  EXPECT_EQ(ItemsOf(Control("lbxSLNotes")), (std::vector<std::string>{"X", "Y"}));
  EXPECT_EQ(Text("lblPaymType"), "Служебный2");
  HWND tabs = Control("tbsPages");
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_TRUE(IsWindowEnabled(Control("edLocPhones")));
  SavePicture(window, "win32_service_window_filled");

  // The host's page turn, a real window message; the origin in screen coordinates.
  PostMessageW(window, WM_NEXTPAGE, 0, 0);
  Pump();
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
  PostMessageW(window, WM_NEXTPAGE, 0, 0);
  Pump();
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(IsWindowVisible(Control("edHistory")));
  SavePicture(window, "win32_service_window_history");
  BlockBuilder origin = BlockBuilder::ToModule(PTM_FORM_GET_ORIGIN);
  ASSERT_TRUE(host.Send(0, PTM_FORM_GET_ORIGIN, origin).result);
  POINT panel{3, 3};
  ClientToScreen(Control("MainPanel"), &panel);
  EXPECT_EQ(std::make_pair(origin.Int("x"), origin.Int("y")), std::make_pair(int64_t(panel.x), int64_t(panel.y)));

  EXPECT_TRUE(host.Send(0, PTM_FORM_HIDE, nullptr).result);
  Pump();
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(Told(HCM_FORM_HIDDEN));
  EXPECT_NE(Stored(blank).find("localPhones=111\r\n"), std::string::npos);
  host.Finalize();
  EXPECT_FALSE(IsWindow(window)) << "PT_Finalize freed the window";
}

TEST_F(DllWindowTest, AnOrderTypedWithTheKeyboardOnlyIsExecutedAndArchived) {
  const tPTHandle blank = OpenAndShow();
  ASSERT_NE(window, nullptr);
  SavePicture(window, "win32_service_window_empty");
  ASSERT_EQ(Focused(), "edLocPhones");
  Type("111");
  Key(VK_TAB);
  ASSERT_EQ(Focused(), "edChA");
  Key(VK_SPACE);  // the one channel that serves 111
  Key(VK_TAB);
  ASSERT_EQ(Focused(), "edDestPhones");
  Type("84951234567");
  Key(VK_TAB);
  Key(VK_SPACE);
  Key(VK_TAB);
  ASSERT_EQ(Focused(), "meOrderDate");
  Key(VK_TAB);
  Key(VK_TAB);
  ASSERT_EQ(Focused(), "lbxSLNotes");
  std::vector<std::string> offered;
  WhenModal("ShowListForm", [&offered](HWND list) {
    offered = ItemsOf(FindNamed(list, "clbItems"));
    SavePicture(list, "win32_check_list");
    Key(VK_SPACE);  // tick X
    Key(VK_RETURN);
  });
  Key(VK_SPACE);
  EXPECT_EQ(offered, (std::vector<std::string>{"X", "Y"}));
  EXPECT_EQ(Text("edChA"), "   4 {7004}");
  EXPECT_EQ(Text("edChB"), "   5 {7005}");
  EXPECT_NE(Text("wbAccountInfo").find("1234"), std::string::npos) << Text("wbAccountInfo");
  EXPECT_EQ(ItemsOf(Control("lbxSLNotes")), std::vector<std::string>{"X"});

  Key(VK_PRIOR);  // execute: no question
  EXPECT_TRUE(Told(HCM_BLANK_EXECUTE));
  const std::string stored = Stored(blank);
  for (const char* line : {"localPhones=111\r\n", "destPhones=84951234567\r\n", "numLKA=4\r\n",
                           "numLKB=5\r\n", "ServNotes=X\r\n"})
    EXPECT_NE(stored.find(line), std::string::npos) << line << " in " << stored;

  // The exchange placed the order's calls: both parties answer and talk for 125 seconds; the
  // window shows the talk and locks the parties' fields.
  OrderScenario order(host, blank, kRecord);
  order.Answer('A');
  order.Answer('B');
  order.StartTalk();
  order.Tick(125);
  order.UpdateView();
  Pump();
  EXPECT_EQ(Text("lblTalkInfo"), "Разговор    2м.05с.");
  for (const char* field : {"edLocPhones", "edChA", "edDestPhones", "edChB"})
    EXPECT_FALSE(IsWindowEnabled(Control(field))) << field;
  SavePicture(window, "win32_service_window_talk");
  order.StopTalk();
  order.Release('A');
  order.Release('B');
  order.UpdateView();
  Pump();

  std::string question, title;
  WhenModal("TMessageForm", [&](HWND dialog) {
    question = TextOf(FindNamed(dialog, "Message"));
    title = TextOf(dialog);
    SavePicture(dialog, "win32_confirm_archive");
    Key(VK_RETURN);  // OK, the default
  });
  Key(VK_END);
  EXPECT_EQ(question, "Архивировать бланк?");
  EXPECT_EQ(title.substr(0, 10), "ВНИМАНИЕ !");
  EXPECT_TRUE(Told(HCM_BLANK_ARCHIVE)) << "archived after OK";
}

TEST_F(DllWindowTest, ThePartiesAreLockedDuringATalkAndTheChannelListOpensBelowTheField) {
  host.Model().routes["111"] = {{4, 5}, "111"};
  OpenAndShow("localPhones=111\r\n");
  ASSERT_NE(window, nullptr);
  Key(VK_TAB);
  ASSERT_EQ(Focused(), "edChA");
  std::vector<std::string> offered;
  RECT listPlace{}, field{};
  WhenModal("ShowListForm", [&](HWND list) {
    offered = ItemsOf(FindNamed(list, "lbItems"));
    GetWindowRect(list, &listPlace);
    SavePicture(list, "win32_drop_down_list");
    Key(VK_DOWN);
    Key(VK_RETURN);
  });
  Key(VK_SPACE);
  GetWindowRect(Control("edChA"), &field);
  EXPECT_EQ(offered, (std::vector<std::string>{"   4 {7004}", "   5 {7005}"}));
  EXPECT_EQ(listPlace.left, field.left);
  EXPECT_EQ(listPlace.top, field.bottom) << "just below the field";
  EXPECT_EQ(Text("edChA"), "   5 {7005}");
  // Alt+7 goes to the ordered date; F5 is offered to the host with its virtual-key code.
  Key('7', false, false, true);
  EXPECT_EQ(Focused(), "meOrderDate");
  host.Model().offeredKeys.clear();
  Key(VK_F5);
  EXPECT_EQ(host.Model().offeredKeys, (std::vector<std::pair<uint16_t, int32_t>>{{116, 0}, {116, 0}}));
}

// A host built with the GUI library of the module's origin runs with floating-point exceptions
// unmasked: its loop runs the module's window procedures and hook, and gets its state back.
TEST_F(DllWindowTest, TheWindowsRunInTheModulesFloatingPointStateAndGiveTheHostItsOwnBack) {
  OpenAndShow("localPhones=111\r\n");
  ASSERT_NE(window, nullptr);
  const tFpuState module = CurrentFpuState();
  LoadFpuState(kHostGuiFpuState);
  Key(VK_TAB);
  const std::string afterTab = Focused();
  PostMessageW(window, WM_NEXTPAGE, 0, 0);
  Pump();
  EXPECT_TRUE(CurrentFpuState() == kHostGuiFpuState);
  LoadFpuState(module);
  EXPECT_EQ(afterTab, "edChA");
  EXPECT_EQ(Focused(), "mmNotes") << "the keyboard went along to the page turned to";
}

// Another window taking the activation (the host's own) lets the order go and hides the
// window; Esc does so too, after the order went back to the queue of open orders.
TEST_F(DllWindowTest, LeavingTheWindowOrEscUnbindsAndHidesIt) {
  OpenAndShow("localPhones=111\r\n");
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(GetActiveWindow(), window);
  SetActiveWindow(hostWindow);
  Pump();
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(Told(HCM_FORM_HIDDEN));

  OpenAndShow("localPhones=111\r\n");
  ASSERT_TRUE(IsWindowVisible(window));
  host.GetTrace().Clear();
  Key(VK_ESCAPE);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(Told(HCM_FORM_HIDDEN));
  EXPECT_EQ(host.Model().sessions[kSession].returnedToQueue, 1);
}

// The translation file beside the module (PT_TRANSLATION_FILE) names the DLL's controls as it
// names the Qt window's: a label's caption, the tab strip's first tabs (the third stays).
TEST(DllWindowTranslation, TheTranslationFileNamesTheDllsControls) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + L"pt_dll_window_translation.ini";
  const std::string text =
      "[fmServiceExMTF]\r\nlblOrderDate.Caption=&7.Дата заказа\r\ntbsPages.Tabs=Главная,Еще\r\n"
      "edNoSuchField.Text=x\r\n";
  if (FILE* f = _wfopen(path.c_str(), L"wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  _wputenv((L"PT_TRANSLATION_FILE=" + path).c_str());
  {
    PtHost host{PT_SERVICE_MODULE};
    ASSERT_EQ(host.Initialize().result, 1);
    BlockBuilder show = BlockBuilder::ToModule(PTM_FORM_SHOW);
    ASSERT_TRUE(host.Send(0, PTM_FORM_SHOW, show).result);
    Pump();
    HWND window = TopLevel("fmServiceExMTF");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TextOf(FindNamed(window, "lblOrderDate")), "&7.Дата заказа");
    HWND tabs = FindNamed(window, "tbsPages");
    std::vector<std::string> captions;
    for (int i = 0; i < 3; ++i) {
      wchar_t buffer[64] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = buffer;
      item.cchTextMax = 63;
      SendMessageW(tabs, TCM_GETITEMW, WPARAM(i), LPARAM(&item));
      captions.push_back(Cp1251Of(buffer));
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Главная", "Еще", " История "}));
    host.Finalize();
  }
  _wputenv(L"PT_TRANSLATION_FILE=");
  DeleteFileW(path.c_str());
}
