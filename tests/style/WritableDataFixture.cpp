// What the writable-data check must find, one of each kind of variable that
// keeps state between two calls, beside the tables it must pass over (const).
#include <string>

int counter;
int table[] = {1, 2, 3};
const char* names[] = {"a", "b"};  // the pointers themselves can change
thread_local int perThread;
thread_local std::string perThreadText = "x";

namespace {
int hidden = 7;
const int kTable[] = {1, 2, 3};
const char* const kNames[] = {"a", "b"};
}  // namespace

int Count() {
    static int calls;
    return ++calls;
}

int Bump() { return ++hidden + kTable[counter % 3] + static_cast<int>(kNames[counter % 2][0]); }
