// The one fatal error of a run: once raised, every frame shows its message
// until a key is pressed, and the run ends.
#pragma once

constexpr int kFatalMessageSize = 200;

class Language;

struct FatalError {
    FatalError() = default;                         // no message, not raised
    explicit FatalError(const Language& language);  // the default message, not raised
    // Overwrites the message with the cp932 text (cut to fit) and raises it.
    void Raise(const char* cp932Message);

    int raised = 0;                        // never cleared once set
    char message[kFatalMessageSize] = {};  // cp932, zero-terminated
};
