// Process-wide flags of the game.
#pragma once

constexpr int kFatalMessageSize = 200;

extern int fatalError;                             // never cleared once set
extern char fatalErrorMessage[kFatalMessageSize];  // cp932, zero-terminated
extern int debugMode;                              // command line "debug"
extern int useMidi;                                // command line "midi"

// Overwrites fatalErrorMessage with the cp932 text (cut to fit) and raises fatalError.
void RaiseFatalError(const char* cp932Message);
// Puts the flags back to their start-up values (the default message included).
void ResetGlobals();
