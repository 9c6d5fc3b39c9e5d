// Small helpers shared by the object tests: sized images without files and
// filters over the headless draw log.
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "support/HeadlessSpy.h"

namespace objtest {

// Loads an image that exists only as a size (no file needed on the headless backend).
inline int SizedImage(const std::string& gamePath, int w, int h) {
    headless::SetImageSizeForPath(gamePath, w, h);
    return LoadImageFile(gamePath.c_str());
}

inline std::vector<DrawCall> CallsOf(const std::string& op) {
    std::vector<DrawCall> out;
    for (const DrawCall& c : headless::DrawLog())
        if (c.op == op) out.push_back(c);
    return out;
}

inline size_t CountOf(const std::string& op) { return CallsOf(op).size(); }

}  // namespace objtest
