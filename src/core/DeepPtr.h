// A pointer that is const wherever its holder is, and copies as a pointer
// does: a scene's or a sprite's const Render reaches the run only as const.
#pragma once

template <class T>
class DeepPtr {
public:
    DeepPtr(T* pointer) : pointer(pointer) {}  // NOLINT(google-explicit-constructor): a pointer's stand-in
    T* operator->() { return pointer; }
    const T* operator->() const { return pointer; }
    T& operator*() { return *pointer; }
    const T& operator*() const { return *pointer; }
    T* Get() { return pointer; }
    const T* Get() const { return pointer; }

private:
    T* pointer;
};
