/*
 * Holds the fixed menu table in bar order; Save's entry wraps saveCommand to drop its result, and
 * the online-count item has no handler.
 */
#include "app/menu_table.h"

#include "app/cipher_commands.h"
#include "app/file_commands.h"
#include "app/help_commands.h"
#include "base/form.h"

namespace {

constexpr MenuItem items[] = {
    {"文件", "新建", newCommand},
    {"文件", "打开", openCommand},
    {"文件", "另存为/保存", [] { saveCommand(); }},
    {"文件", "退出", exitCommand},
    {"帮助", "简介", aboutCommand},
    {"帮助", "联系作者", contactAuthorCommand},
    {"帮助", onlineCountItemName, nullptr},
    {"高级", "加密", encryptCommand},
    {"高级", "解密", decryptCommand},
    {"高级", "安全加密", sealCommand},
};

}  // namespace

// The span views the static array, so it stays valid for the program's whole run.
std::span<const MenuItem> menuItems() { return items; }
