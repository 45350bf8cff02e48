// The plug-in's help file, opened by the help command and by the help buttons of its dialogs.
#pragma once

// Opens the help file from the plug-in's folder in the host's help viewer when it is found; 1.
int OpenHelpFile();
