/*
 * Empties the current and remote version texts from the update check.
 */
#include "app/startup.h"

#include <string>

#include "web/update_check.h"

void releaseVersionTexts() {
  currentVersion = std::string();
  remoteVersion = std::string();
}
