// Setting the host's integer variable that is switched off around typed host commands.
#pragma once

// Host system variable exchange around host commands: sets the integer variable named by main
// prompt 262 and answers its previous value.
int ExchangeSysVar(int value);
