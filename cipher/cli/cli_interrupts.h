#pragma once
// An interrupted quorlin-cipher leaves no partial output behind: the steps of the output's save
// (platform/save_file.h) tell the interrupt handler its temporary file.
#include <string>

#include "platform/save_file.h"

// From now on SIGINT, SIGTERM and SIGHUP end the tool with the exit code 128 + the signal's number,
// after removing the output's temporary file. A signal that was ignored when the tool started (as nohup
// does) stays ignored. On Windows the console's Ctrl+C is SIGINT, Ctrl+Break SIGBREAK and a closed
// console, logoff or shutdown SIGTERM.
void handleInterrupts();

// openSave, commitSave and cancelSave, with the handler kept up to date.
SaveError openOutput(SaveFile& save, const std::string& path, bool replace);
SaveError finishOutput(SaveFile& save);
void cancelOutput(SaveFile& save);
