#pragma once
// The menu bar as every window builds it: the menus in their order on the bar, and in each its items in
// order, each with the handler that choosing it runs. Captions are GBK bytes.
#include <span>

struct MenuItem {
  const char* menu;     // the caption of the menu that holds the item; items of one menu stand together
  const char* caption;  // also the item's name, by which setMenuCaption finds it
  void (*handler)();    // nullptr: choosing the item does nothing
};

std::span<const MenuItem> menuItems();
