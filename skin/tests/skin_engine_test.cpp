// The real skin engine, written out and loaded by the loader, applying skins to live widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/library.h"
#include "skin/skin_data.h"
#include "skin/skin_format.h"
#include "skin/skin_loader.h"
#include "skin/tests/run_directory_fixture.h"

namespace {

using AttachRes = int(const unsigned char*, int, const char*, int, int, int);
using AdjustAero = int(int, int, int, int, int, int, int, int, int);
using SetAero = int(int);

// Looks a function up by name in the engine library that the loader writes out and loads.
template <typename Function>
Function* engine(const char* name) {
  return reinterpret_cast<Function*>(libraryFunction("SkinH_EL.dll", name));
}

const unsigned char* bytesOf(std::string_view skin) { return reinterpret_cast<const unsigned char*>(skin.data()); }

// The expected colour is read from the built-in skin's own bytes, so the tests follow the data and
// not fixed numbers.
QColor colourOf(int skin, SkinColour which) { return QColor::fromRgb(skinColour(bytesOf(builtinSkin(skin)), which)); }

// A main window with a menu, as the program has, drawn off screen.
struct SkinnedWindow {
  SkinnedWindow() {
    window.resize(320, 200);
    // One short menu leaves most of the bar empty for menuBar() to sample.
    window.menuBar()->addMenu("File");
    window.show();
  }
  QImage drawn() { return window.grab().toImage(); }
  // The empty right end of the menu bar.
  QColor menuBar() {
    const QRect bar = window.menuBar()->geometry();
    // The sample is taken four pixels in from the bar's right edge at mid-height, past the only
    // item.
    return drawn().pixelColor(bar.right() - 4, bar.center().y());
  }
  // The window's background just below the menu bar.
  QColor background() { return drawn().pixelColor(window.width() / 2, window.menuBar()->geometry().bottom() + 3); }

  QMainWindow window;
};

using SkinEngineTest = RunDirectoryTest;

// Attaches skin 5 and then skin 20. Each time it checks the application palette role by role, a
// widget shown before the attach, one made after it, and a new main window's menu bar.
TEST_F(SkinEngineTest, BuiltinSkinColoursExistingAndLaterWidgets) {
  QWidget existing;
  existing.show();
  // Starts from the palette before any skin, so the first pass proves the skin changed the window
  // colour.
  QColor previous = qApp->palette().color(QPalette::Window);
  const struct {
    QPalette::ColorRole role;
    SkinColour colour;
  } roles[] = {{QPalette::Window, SKIN_WINDOW},       {QPalette::WindowText, SKIN_WINDOW_TEXT},
               {QPalette::Base, SKIN_BASE},           {QPalette::Text, SKIN_TEXT},
               {QPalette::Button, SKIN_BUTTON},       {QPalette::ButtonText, SKIN_BUTTON_TEXT},
               {QPalette::Highlight, SKIN_HIGHLIGHT}, {QPalette::HighlightedText, SKIN_HIGHLIGHTED_TEXT}};

  for (const int number : {5, 20}) {
    SCOPED_TRACE(number);
    loadBuiltinSkin(number);
    // Aero off, so the colours compared are the skin's own and not tinted.
    if (SetAero* setAero = engine<SetAero>("SkinH_SetAero")) setAero(0);
    const QColor window = colourOf(number, SKIN_WINDOW);
    EXPECT_NE(window, previous);
    for (const auto& [role, colour] : roles) EXPECT_EQ(qApp->palette().color(role), colourOf(number, colour)) << role;
    EXPECT_EQ(existing.palette().color(QPalette::Window), window);
    QWidget later;
    EXPECT_EQ(later.palette().color(QPalette::Window), window);
    SkinnedWindow skinned;
    EXPECT_EQ(skinned.menuBar(), colourOf(number, SKIN_MENU_BAR));
    // Skin 20 must in turn differ from skin 5.
    previous = window;
  }
}

// Every case must return 0 and leave the palette and style sheet as skin 20 set them.
TEST_F(SkinEngineTest, BytesThatAreNoSkinChangeNothing) {
  loadBuiltinSkin(20);
  AttachRes* attach = engine<AttachRes>("SkinH_AttachRes");
  ASSERT_NE(attach, nullptr);
  const QPalette palette = qApp->palette();
  const QString sheet = qApp->styleSheet();

  // Each case spoils skin 3, whose colours differ from the attached skin 20.
  const std::string skin(builtinSkin(3));
  // A copy of skin 3 with one byte replaced.
  const auto spoilt = [&skin](size_t offset, unsigned char value) {
    std::string bytes = skin;
    bytes[offset] = char(value);
    return bytes;
  };
  // The null pointer with size 100 must not be read. The version and header-length cases spoil
  // bytes 4 and 7, inside the fields skin_maker writes at offsets 4 and 6.
  const struct {
    const char* name;
    std::string bytes;
    int size;
    bool null;
  } cases[] = {
      {"null pointer, size 0", "", 0, true},
      {"null pointer with a size", "", 100, true},
      {"size 0", skin, 0, false},
      {"negative size", skin, -5, false},
      {"header cut short", skin, int(SKIN_HEADER_LENGTH) - 1, false},
      {"no magic", spoilt(0, 'X'), int(skin.size()), false},
      {"unknown version", spoilt(4, 2), int(skin.size()), false},
      {"header longer than the bytes", spoilt(7, 0xFF), int(skin.size()), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Bytes go in as a pointer and a separate size, so the size may claim more or less than the
    // string holds.
    EXPECT_EQ(attach(c.null ? nullptr : bytesOf(c.bytes), c.size, "", 0, 0, 0), 0);
    EXPECT_EQ(qApp->palette(), palette);
    EXPECT_EQ(qApp->styleSheet(), sheet);
  }
}

// The caller fills its bytes with 0xFF and frees them right after a successful attach, yet the
// engine must still show skin 7 afterwards.
TEST_F(SkinEngineTest, KeepsNothingOfTheCallersBytes) {
  loadBuiltinSkin(20);
  AttachRes* attach = engine<AttachRes>("SkinH_AttachRes");
  SetAero* setAero = engine<SetAero>("SkinH_SetAero");
  ASSERT_TRUE(attach && setAero);
  const std::string_view skin = builtinSkin(7);
  auto bytes = std::make_unique<std::vector<unsigned char>>(skin.begin(), skin.end());
  EXPECT_EQ(attach(bytes->data(), int(bytes->size()), "", 0, 0, 0), 1);
  std::fill(bytes->begin(), bytes->end(), 0xFF);
  bytes.reset();

  // Switching the aero effect composes the style anew from what the engine kept.
  setAero(1);
  setAero(0);
  // Skin 7's colours come back only if the engine copied what it needed before the bytes were
  // spoiled.
  EXPECT_EQ(qApp->palette().color(QPalette::Window), colourOf(7, SKIN_WINDOW));
  SkinnedWindow skinned;
  EXPECT_EQ(skinned.menuBar(), colourOf(7, SKIN_MENU_BAR));
}

// Samples the bar and background untinted, then with aero at intensity 100 and at 255, and last
// with aero off again.
TEST_F(SkinEngineTest, AeroTintsTheWindowAndShowsItThroughTheMenuBar) {
  loadBuiltinSkin(20);
  SetAero* setAero = engine<SetAero>("SkinH_SetAero");
  AdjustAero* adjust = engine<AdjustAero>("SkinH_AdjustAero");
  ASSERT_TRUE(setAero && adjust);
  setAero(0);
  SkinnedWindow skinned;
  const QColor plainBar = skinned.menuBar();
  const QColor plainBackground = skinned.background();
  EXPECT_EQ(plainBar, colourOf(20, SKIN_MENU_BAR));

  // Goes through the loader, whose first parameter arrives as the engine's intensity.
  adjustAero(100, 0, 0, 0, 0, 0, 0);
  enableAero();
  const QColor aeroBar = skinned.menuBar();
  EXPECT_NE(aeroBar, plainBar);
  EXPECT_NE(skinned.background(), plainBackground);

  adjust(255, 0, 0, 0, 0, 0, 0, 0, 0);
  // A stronger intensity must tint the bar further.
  EXPECT_NE(skinned.menuBar(), aeroBar);

  setAero(0);
  // Switching aero off must give back exactly the untinted colours, not a near match.
  EXPECT_EQ(skinned.menuBar(), plainBar);
  EXPECT_EQ(skinned.background(), plainBackground);
}

}  // namespace
